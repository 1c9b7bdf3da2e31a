// The 32-bit values of a settings store, by name.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/core/settings_store.h"

using namespace eqpx;

// A store carries its maps in itself, so the handle to the maps is the store.
void* EQPX_initialize_Lmw(lmw_store_type* store) {
  // The store starts without integers. A null store passes through and comes back as a null
  // handle.
  EQPX_release_Lmw(store);
  return store;
}

void EQPX_release_Lmw(lmw_store_type* store) {
  if (store) store->clear_ints();
}

int LMW_SetSettingDword(lmw_store_type* store, int bag, const char* name, const char*, int value) {
  // Runs under guarded, not guarded_when_started, so values can be stored before EQPX_Init.
  return guarded([&] {
    // An unknown bag number must be refused here, because the optional is dereferenced below.
    if (!store || !bag_from_number(bag)) return Status::kCannotAppend;
    EQPX_TRY(required(name));
    store->set_int(*bag_from_number(bag), name, value);
    return Status::kOk;
  });
}

int LMW_GetSettingDword(const lmw_store_type* store, int bag, const char* name, const char*,
                        uint32_t* value) {
  return guarded([&] {
    if (!store || !bag_from_number(bag)) return Status::kNotFound;
    EQPX_TRY(required(name, value));
    const std::optional<int> found = store->get_int(*bag_from_number(bag), name);
    // A name that is not found leaves *value as the host set it.
    if (found) *value = static_cast<uint32_t>(*found);
    return found ? Status::kOk : Status::kNotFound;
  });
}

int LMW_GetSettingByte(const lmw_store_type* store, int bag, const char* name,
                       const char* attribute, uint8_t* value) {
  uint32_t wide = 0;
  // A null `value` is passed on as null so that the wider call refuses it; &wide would hide it and
  // the store below would write through null.
  const int status = LMW_GetSettingDword(store, bag, name, attribute, value ? &wide : nullptr);
  // Only the low eight bits are kept: a stored 300 is read as 44.
  if (status == EQPX_IP_SUCCESS) *value = static_cast<uint8_t>(wide);
  return status;
}

int lookup(const void* maps, int bag, const char* name, uint32_t* value) {
  // The cast holds because the handle from EQPX_initialize_Lmw is the store itself.
  return LMW_GetSettingDword(static_cast<const lmw_store_type*>(maps), bag, name, nullptr, value);
}

// Starting and stopping the engine, and the flags that the other exports test.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/core/timers.h"
#include "engine/text/network/network_registry.h"

namespace eqpx {
namespace {

std::atomic<bool> started = false;
std::atomic<bool> file_access_busy = false;
std::atomic<bool> processing_busy = false;

std::atomic<bool>& busy_flag(Activity activity) {
  return activity == Activity::kFileAccess ? file_access_busy : processing_busy;
}

void free_networks() {
  free_orientation_networks();
  free_mphp_networks();
  free_char_networks();
}

Status start(const eqpx_init_type& init) {
  // A running engine keeps its memory: images and networks live in it.
  if (started) return Status::kOk;
  if (init.pool_address) {
    if (init.pool_size < 0) return Status::kImageParam;
    free_networks();  // A start that failed may have left some in the old pool.
    pool_install(init.pool_address, init.pool_size);
  }
  EQPX_TRY(load_orientation_networks());
  EQPX_TRY(load_mphp_networks());
  EQPX_TRY(load_char_networks());
  timer_init_all();
  started = true;
  return Status::kOk;
}

}  // namespace

bool engine_is_started() { return started; }

BusyClaim::BusyClaim(Activity activity)
    : activity_(activity), held_(!busy_flag(activity).exchange(true)) {}

BusyClaim::~BusyClaim() {
  if (held_) busy_flag(activity_) = false;
}

Status BusyClaim::status() const {
  if (held_) return Status::kOk;
  return activity_ == Activity::kFileAccess ? Status::kFileBusy : Status::kProcessBusy;
}

}  // namespace eqpx

int EQPX_Init(eqpx_init_type init) {
  return eqpx::guarded([&] { return eqpx::start(init); });
}

int EQPX_Shutdown() {
  eqpx::started = false;
  eqpx::free_networks();
  return EQPX_IP_SUCCESS;
}

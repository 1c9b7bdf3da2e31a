#include "engine/core/settings_calls.h"

#include <algorithm>
#include <cstring>

namespace eqpx {
namespace {

constexpr std::string_view kSideFlag = "front_current_bag.Bool";
constexpr int kNotFound = code_of(Status::kNotFound);
constexpr int kBadBag = code_of(Status::kCannotAppend);

enum class Property {
  kWidth = 10,
  kHeight = 11,
  kStride = 14,
  kXDpi = 15,
  kYDpi = 16,
  kChannels = 25,
  kBits = 26,
};

bool is_value(const char* attribute) { return attribute && attribute == kValueAttribute; }

// The status of a getter before it looks; a bag to look in when it is 0.
int check_get(const SettingsStore* store, int bag, const char* name, const char* attribute) {
  if (!store) return kNotFound;
  if (!bag_from_number(bag)) return kBadBag;
  return name && is_value(attribute) ? 0 : kNotFound;
}

// -16, or 1 when the value is to be dropped, or 0 when it is to be stored.
int check_set(const SettingsStore* store, int bag, const char* name, const char* attribute) {
  if (!store || !bag_from_number(bag)) return kBadBag;
  return name && is_value(attribute) ? 0 : 1;
}

int results_or_settings(const SettingsStore* store, int bag, int mode, Bag front, Bag back,
                        int* answer) {
  int side = 0;
  const int status = settings_get_current_side(store, bag, &side);
  if (status < 0 || !store) return status;
  const bool is_front = (side == 1) == (mode == 1);
  *answer = static_cast<int>(is_front ? front : back);
  return 0;
}

}  // namespace

int settings_get_double(const SettingsStore* store, int bag, const char* name,
                        const char* attribute, double* value) {
  if (const int status = check_get(store, bag, name, attribute)) return status;
  const std::optional<double> found = store->get_double(*bag_from_number(bag), name);
  if (found) *value = *found;
  return found ? 0 : kNotFound;
}

int settings_get_string(const SettingsStore* store, int bag, const char* name,
                        const char* attribute, char* text, int capacity) {
  if (const int status = check_get(store, bag, name, attribute)) return status;
  const std::optional<std::string_view> found = store->get_string(*bag_from_number(bag), name);
  if (!found) return kNotFound;
  if (capacity > 0) {
    const size_t copied = std::min(found->size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(text, found->data(), copied);
    text[copied] = 0;
  }
  return 0;
}

int settings_get_buffer(const SettingsStore* store, int bag, const char* name,
                        const char* attribute, uint8_t* bytes, int* length) {
  if (const int status = check_get(store, bag, name, attribute)) return status;
  const auto found = store->get_buffer(*bag_from_number(bag), name);
  if (!found) return kNotFound;
  const size_t copied = std::min(found->size(), static_cast<size_t>(std::max(*length, 0)));
  std::copy_n(found->begin(), copied, bytes);
  *length = static_cast<int>(copied);
  return 0;
}

int settings_set_double(SettingsStore* store, int bag, const char* name, const char* attribute,
                        double value) {
  if (const int status = check_set(store, bag, name, attribute)) return std::min(status, 0);
  store->set_double(*bag_from_number(bag), name, value);
  return 0;
}

int settings_set_string(SettingsStore* store, int bag, const char* name, const char* attribute,
                        const char* text) {
  if (const int status = check_set(store, bag, name, attribute)) return std::min(status, 0);
  store->set_string(*bag_from_number(bag), name, text ? text : "");
  return 0;
}

int settings_set_buffer(SettingsStore* store, int bag, const char* name, const char* attribute,
                        const uint8_t* bytes, int length) {
  if (const int status = check_set(store, bag, name, attribute)) return std::min(status, 0);
  store->set_buffer(*bag_from_number(bag), name, {bytes, bytes ? std::max<size_t>(length, 0) : 0});
  return 0;
}

int settings_find_image_entry(SettingsStore* store, int bag, const char* name, const char*,
                              Image** entry) {
  if (!store) return kNotFound;
  if (!bag_from_number(bag)) return kBadBag;
  if (Image* found = name ? store->find_image(*bag_from_number(bag), name) : nullptr) {
    found->own_pixels();  // Whoever asks may reach its pixels through the record.
    *entry = found;
    return 0;
  }
  *entry = name ? &store->set_image(*bag_from_number(bag), name, Image()) : nullptr;
  return kNotFound;
}

int settings_find_image_in_bag(SettingsStore* store, int bag, const char* name, Image** entry) {
  if (!store) return kNotFound;
  if (!bag_from_number(bag)) return kBadBag;
  Image* found = name ? store->find_image_in_bag(*bag_from_number(bag), name) : nullptr;
  if (found) {
    found->own_pixels();
    *entry = found;
  }
  return found ? 0 : kNotFound;
}

int settings_set_current_side(SettingsStore* store, int bag, int value) {
  if (!store) return kNotFound;
  if (!bag_from_number(bag)) return kBadBag;
  store->set_int(*bag_from_number(bag), kSideFlag, value);
  return 0;
}

int settings_get_current_side(const SettingsStore* store, int bag, int* value) {
  if (!store) return kNotFound;
  if (!bag_from_number(bag)) return kBadBag;
  const std::optional<int> flag = store->get_int(*bag_from_number(bag), kSideFlag);
  *value = flag.value_or(0);
  return flag ? 0 : kNotFound;
}

int settings_current_results_bag(const SettingsStore* store, int bag, int mode, int* result_bag) {
  return results_or_settings(store, bag, mode, Bag::kFrontResults, Bag::kBackResults, result_bag);
}

int settings_current_settings_bag(const SettingsStore* store, int bag, int mode,
                                  int* settings_bag) {
  return results_or_settings(store, bag, mode, Bag::kFrontSettings, Bag::kBackSettings,
                             settings_bag);
}

int settings_bag_select(int bag, const char*, const char*, int* result) {
  if (!bag_from_number(bag)) return kBadBag;
  *result = bag;
  return 0;
}

int image_info_get_dpi(ImageView entry, int id, int* status) {
  *status = 0;
  switch (static_cast<Property>(id)) {
    case Property::kWidth:
      return entry.width();
    case Property::kHeight:
      return entry.height();
    case Property::kStride:
      return entry.stride();
    case Property::kXDpi:
      return entry.x_dpi();
    case Property::kYDpi:
      return entry.y_dpi();
    case Property::kChannels:
      return entry.channels();
    case Property::kBits:
      return entry.bits();
  }
  *status = code_of(Status::kBadSetting);
  return 0;
}

int stored_image_row_stride(int width, int bits, int channels) {
  const int bytes = bits == 1 ? (width + 7) / 8 : width * channels;
  return (bytes + 3) / 4 * 4;
}

}  // namespace eqpx

// What the readers of tokens work on while an operations string is parsed.
#pragma once

#include <string_view>

#include "engine/api/operations/operations_string.h"
#include "engine/api/operations/tokens.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

struct TokenContext {
  SettingsStore& store;
  ParsedOperations& parsed;
  int device_type = kPhoneCameraDevice;

  bool has(std::string_view token) const { return contains(parsed.commands, token); }

  // All that follows the token's last occurrence.
  OptionalText value_of(std::string_view token) const { return after_last(parsed.commands, token); }

  // These work on the call-wide bag.
  void set(std::string_view key, int value = 1) const { store.set_int(Bag::kDefaults, key, value); }
  int get(std::string_view key, int if_absent = 0) const {
    return store.get_int(Bag::kDefaults, key).value_or(if_absent);
  }
  bool is_on(std::string_view key) const { return get(key) == 1; }
};

}  // namespace eqpx

/*
 * Turns one table row into one member's value. stored_value picks the bag and the name to look up;
 * read_number then checks the range and casts. Integral members are fetched with get_int and
 * floating ones with get_double, while text skips the range check.
 */
#include "engine/core/settings_table.h"

namespace eqpx {
namespace {

template <class T>
using Getter = std::optional<T> (SettingsStore::*)(Bag, std::string_view) const;

template <class T>
std::optional<T> stored_value(const SettingsStore* store, Bag bag, const SettingKey& key,
                              Getter<T> get) {
  if (!store) return std::nullopt;
  if (key.rules.scope == Scope::kDefaults) bag = Bag::kDefaults;
  const std::optional<T> value = (store->*get)(bag, key.key);
  // The alias is tried only after the key has failed in every bag of the fallback, so a key in the
  // defaults beats an alias in the given bag.
  return value || key.rules.alias.empty() ? value : (store->*get)(bag, key.rules.alias);
}

// The range is checked before the cast, so a uint8_t row needs a max of 255 or less: 300 would
// wrap to 44. A rejection leaves `member` as it was.
template <class Stored, class Member>
Status read_number(const SettingsStore* store, Bag bag, const SettingKey& key, Getter<Stored> get,
                   Member& member) {
  const SettingRules& rules = key.rules;
  // Stays in place for an absent value and under kUseDefault; the default itself is not checked
  // against the range.
  auto value = static_cast<Stored>(key.default_number);
  if (const std::optional<Stored> stored = stored_value(store, bag, key, get)) {
    if (rules.min <= *stored && *stored <= rules.max) {
      value = *stored;
    } else if (rules.out_of_range == OutOfRange::kReject) {
      return Status::kBadSetting;
    } else if (rules.out_of_range == OutOfRange::kClamp) {
      value = static_cast<Stored>(*stored > rules.max ? rules.max : rules.min);
    }
  }
  member = static_cast<Member>(value);
  return Status::kOk;
}

}  // namespace

Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, int& value) {
  return read_number(store, bag, key, &SettingsStore::get_int, value);
}

Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, bool& value) {
  return read_number(store, bag, key, &SettingsStore::get_int, value);
}

Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, uint8_t& value) {
  return read_number(store, bag, key, &SettingsStore::get_int, value);
}

Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, double& value) {
  return read_number(store, bag, key, &SettingsStore::get_double, value);
}

Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, float& value) {
  return read_number(store, bag, key, &SettingsStore::get_double, value);
}

Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, String& value) {
  value = stored_value(store, bag, key, &SettingsStore::get_string).value_or(key.default_text);
  return Status::kOk;
}

}  // namespace eqpx

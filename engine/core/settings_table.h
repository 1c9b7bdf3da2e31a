// Settings as data: a plain struct, one constexpr table of rows, and one loader.
//
//   constexpr Setting<DespeckleSettings> kKeys[] = {
//       {"CDespeck.Enable.Bool", &DespeckleSettings::enable, false},
//       {"CDespeck.Size.Int", &DespeckleSettings::size, 3, {.min = 1, .max = 50}},
//   };
//   EQPX_TRY(load_settings(&store, bag, kKeys, settings));
//
// The member's type picks the getter, never the key's suffix. A bool is true for any value but 0.
#pragma once

#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/settings_store.h"

namespace eqpx {

// The bag that a row is read from.
enum class Scope { kGivenBag, kDefaults };

enum class OutOfRange { kReject, kClamp, kUseDefault };

struct SettingRules {
  double min = std::numeric_limits<double>::lowest();
  double max = std::numeric_limits<double>::max();
  OutOfRange out_of_range = OutOfRange::kReject;
  Scope scope = Scope::kGivenBag;
  std::string_view alias;  // Tried when the key is absent.
};

struct SettingKey {
  std::string_view key;
  SettingRules rules;
  double default_number = 0;
  std::string_view default_text;
};

template <class Record>
struct Setting : SettingKey {
  template <class T>
  requires std::is_arithmetic_v<T>
  constexpr Setting(std::string_view key, T Record::*member, double fallback = 0,
                    SettingRules rules = {})
      : SettingKey{key, rules, fallback, {}}, member(member) {}

  constexpr Setting(std::string_view key, String Record::*member, std::string_view fallback = {},
                    SettingRules rules = {})
      : SettingKey{key, rules, 0, fallback}, member(member) {}

  std::variant<int Record::*, bool Record::*, uint8_t Record::*, double Record::*, float Record::*,
               String Record::*>
      member;
};

template <class Record>
using SettingTable = std::span<const Setting<std::type_identity_t<Record>>>;

// Read one setting, or take its default. kBadSetting for a stored value that the rules reject.
Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, int& value);
Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, bool& value);
Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, uint8_t& value);
Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, double& value);
Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, float& value);
Status read_setting(const SettingsStore* store, Bag bag, const SettingKey& key, String& value);

// Fills the members that `table` names. Without a store they get their defaults.
template <class Record>
Status load_settings(const SettingsStore* store, Bag bag, SettingTable<Record> table,
                     Record& record) {
  for (const Setting<Record>& row : table) {
    EQPX_TRY(std::visit([&](auto member) { return read_setting(store, bag, row, record.*member); },
                        row.member));
  }
  return Status::kOk;
}

template <class Record>
Record default_settings(SettingTable<Record> table) {
  Record record{};
  static_cast<void>(load_settings(nullptr, Bag::kDefaults, table, record));  // Cannot fail.
  return record;
}

// Stores the members under their keys, for tables that describe results.
template <class Record>
void save_settings(SettingsStore& store, Bag bag, SettingTable<Record> table,
                   const Record& record) {
  for (const Setting<Record>& row : table) {
    std::visit(
        [&]<class T>(T Record::*member) {
          if constexpr (std::is_integral_v<T>) {
            store.set_int(bag, row.key, record.*member);
          } else if constexpr (std::is_floating_point_v<T>) {
            store.set_double(bag, row.key, record.*member);
          } else {
            store.set_string(bag, row.key, record.*member);
          }
        },
        row.member);
  }
}

}  // namespace eqpx

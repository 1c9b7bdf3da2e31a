// Reads a record's settings from a section of a configuration by a table of keys, one row a member.
//
//   constexpr Key<LocatorSettings> kLocatorKeys[] = {
//       {L".NumberLines", &LocatorSettings::NumberLines},
//   };
//   readKeys(configuration, prefix, kLocatorKeys, settings);
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "vel/configuration/configuration.h"

namespace tavex::vel::configuration {

// One required setting: its key behind the section's path, such as ".NumberLines", and the member
// that takes its value.
template <class Record>
struct Key {
  const wchar_t* name;
  std::variant<float Record::*, int Record::*, bool Record::*, std::wstring Record::*> member;
};

// Reads the keys in the table's order; the first that is absent or of the wrong type throws as
// Configuration's getters do, with the members before it already set.
template <class Record, std::size_t N>
void readKeys(const Configuration& configuration, const std::wstring& prefix,
              const Key<Record> (&keys)[N], Record& record) {
  for (const Key<Record>& key : keys) {
    const std::wstring path = prefix + key.name;
    std::visit(
        [&](auto member) {
          using Value = std::remove_reference_t<decltype(record.*member)>;
          if constexpr (std::is_same_v<Value, float>) {
            record.*member = configuration.getFloatValue(path);
          } else if constexpr (std::is_same_v<Value, int>) {
            record.*member = configuration.getIntValue(path);
          } else if constexpr (std::is_same_v<Value, bool>) {
            record.*member = configuration.getBoolValue(path);
          } else {
            record.*member = configuration.getWStringValue(path);
          }
        },
        key.member);
  }
}

}  // namespace tavex::vel::configuration

// Names for the values of the tests' enums, read from one table of rows, for the traces of
// tables of cases.
#pragma once

#include <cstddef>

namespace webshell::testing {

template <typename Enum>
struct Named {
  Enum value;
  const char* name;
};

// The name that `names` gives `value`, or "" where it gives none.
template <typename Enum, std::size_t Count>
const char* nameIn(const Named<Enum> (&names)[Count], Enum value) {
  for (const Named<Enum>& row : names) {
    if (row.value == value) return row.name;
  }
  return "";
}

}  // namespace webshell::testing

// The page's names of the barcode camera view's symbologies, which both plugin classes read: the
// view's own numbering, code39 0 to code93 10, apart from the image's barcode types and from
// quick extraction's symbologies.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "webshellplugin/bridge/helper_methods.h"

namespace webshell::bridge {

// A name as answered, in upper case; the page's spelling is matched without regard to case.
struct BarcodeViewName {
  std::string_view name;
  int value;
};

inline constexpr BarcodeViewName kBarcodeViewSymbologies[] = {
    {"CODE39", 0}, {"PDF417", 1}, {"QR", 2},      {"DATAMATRIX", 3}, {"CODE128", 4}, {"CODE25", 5},
    {"EAN", 6},    {"UPC", 7},    {"CODABAR", 8}, {"AZTEC", 9},      {"CODE93", 10},
};

// The value of the name, in any case; nothing for a name outside the table.
inline std::optional<int> barcodeViewValue(std::span<const BarcodeViewName> names,
                                           std::string_view name) {
  for (const BarcodeViewName& entry : names) {
    if (equalsIgnoringCase(entry.name, name)) return entry.value;
  }
  return std::nullopt;
}

}  // namespace webshell::bridge

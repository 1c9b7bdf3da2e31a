// Puts accented letters back into a value read from a machine-readable zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavex::vel::document {

// Walks the zone's text beside the printed one and rebuilds it in the printed letter case, with an
// accented letter wherever the print or a rule of `country` shows that the zone spells one.
// Nothing when no letter was put back.
std::optional<std::wstring> restoreSpecialCharacters(std::wstring_view country,
                                                     std::wstring_view zone,
                                                     std::wstring_view printed);

}  // namespace tavex::vel::document

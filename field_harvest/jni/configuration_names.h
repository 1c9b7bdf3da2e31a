// The configuration names that Java may choose from, sorted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavex::field_harvest {

// For the operation "Find" or "Recognize": the image engine's name without languages (and kind
// 3's for "Recognize"), then each language of kinds 2 to 4 alone and with English.
std::vector<std::wstring> configurationNames(std::wstring_view operation);

}  // namespace tavex::field_harvest

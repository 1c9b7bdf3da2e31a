/*
 * Builds each name from kind, operation and languages, and sorts at the end, so the order in which
 * names are added does not matter.
 */
#include "field_harvest/jni/configuration_names.h"

#include <algorithm>

#include "field_harvest/common/names.h"

namespace tavex::field_harvest {

std::vector<std::wstring> configurationNames(std::wstring_view operation) {
  const std::wstring separator(names::kSeparator);
  const auto plainName = [&](int kind) {
    return names::kindName(kind) + separator + std::wstring(operation);
  };
  std::vector<std::wstring> list = {plainName(1)};
  if (operation == names::kRecognizeOperation) list.push_back(plainName(3));
  for (int kind : {2, 3, 4}) {
    const auto languages = names::supportedLanguages(kind);
    for (std::wstring_view language : languages) {
      list.push_back(plainName(kind) + separator + std::wstring(language));
    }
    // Leaves out the first language, which has to be English, or English would be paired with
    // itself. The list must not be empty. Three languages give three single names and two pairs.
    for (std::wstring_view language : languages.subspan(1)) {
      list.push_back(plainName(kind) + separator + std::wstring(language) + L"," +
                     std::wstring(names::kEnglish));
    }
  }
  std::ranges::sort(list);
  return list;
}

}  // namespace tavex::field_harvest

// Generated forms for the trained field locator: eighteen words in a grid, a name of two words and
// a date, the field words moved up to 15 pixels from one form to the next.
#pragma once

#include <random>
#include <string>

#include "tests/vel/content_analytics/extraction/extraction_fixtures.h"

namespace extraction_test {

// With `labelled`, the name and date fields over their words.
inline Document relForm(unsigned seed, bool labelled, const std::wstring& prefix = L"L") {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> jitter(-15, 15);
  Document document;
  document.addPage(0, 1000, 1000);
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 3; ++column) {
      document.addElement(
          0, Rectangle(100 + 300 * column, 100 + 130 * row, 220 + 300 * column, 130 + 130 * row),
          prefix + std::to_wstring(row) + std::to_wstring(column));
    }
  }
  const std::wstring tag = std::to_wstring(seed);
  const int nameX = 235 + jitter(random), nameY = 230 + jitter(random);
  const Rectangle first(nameX, nameY, nameX + 60, nameY + 30);
  const Rectangle second(nameX + 70, nameY, nameX + 140, nameY + 30);
  document.addElement(0, first, L"J" + tag);
  document.addElement(0, second, L"S" + tag);
  const int dateX = 535 + jitter(random), dateY = 490 + jitter(random);
  const Rectangle date(dateX, dateY, dateX + 140, dateY + 30);
  document.addElement(0, date, L"D" + tag);
  if (labelled) {
    document.addField(0, Rectangle(first.left, first.top, second.right, second.bottom), L"Name",
                      L"J" + tag + L" S" + tag, 1.0f);
    document.addField(0, date, L"Date", L"D" + tag, 1.0f);
  }
  return document;
}

}  // namespace extraction_test

// The plain records that the recogniser, its engines and the Tesseract bridge hand each other.
// Rectangles are in page pixels, in the order left, top, right, bottom.
#pragma once

#include <cstdint>
#include <string>

namespace tavex::field_harvest {

struct OcrRectangle {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool operator==(const OcrRectangle&) const = default;
};

// One piece of recognised text.
struct OcrElement {
  std::wstring token;
  float confidence = 0;  // 0 to 1.
  OcrRectangle rectangle;

  bool operator==(const OcrElement&) const = default;
};

}  // namespace tavex::field_harvest

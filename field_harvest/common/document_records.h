// The records of one recognition: page sizes, fields and the regions to be read.
#pragma once

#include <cstdint>
#include <string>

#include "field_harvest/interfaces/records.h"

namespace tavex::field_harvest {

struct PageSize {
  int32_t width = 0;  // Pixels.
  int32_t height = 0;

  bool operator==(const PageSize&) const = default;
};

// A labelled value on a page: recognised, or known already to the caller.
struct OcrField {
  std::wstring label;
  std::wstring value;
  OcrRectangle rectangle;
  float confidence = 0;

  bool operator==(const OcrField&) const = default;
};

// A configured field to be read. The rectangle is all zeros where no location is known.
struct FieldRegion {
  std::wstring fieldName;
  std::wstring configurationName;
  std::wstring templateName;
  OcrRectangle rectangle;

  bool operator==(const FieldRegion&) const = default;
};

}  // namespace tavex::field_harvest

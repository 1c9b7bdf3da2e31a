// From the photograph of a passport, identity card or visa to its checked fields, without any
// configuration. Holds no state: any number of threads may extract at once.
#pragma once

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/document/document.h"

namespace tavex::jnx::quick_extractor {

class MrzExtractor {
 public:
  // One page of the image's size, without fields when no known zone could be read. Throws
  // std::runtime_error when the image engine fails. For `correctCheckDigits` see MrzReader.
  vel::document::Document extract(const qpxwrapper::native::QpxImage& image,
                                  bool correctCheckDigits = false) const;
};

}  // namespace tavex::jnx::quick_extractor

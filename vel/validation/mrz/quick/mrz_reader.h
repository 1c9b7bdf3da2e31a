// Reads the text of the machine-readable zone in an image.
#pragma once

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/mrz/zone_reading.h"
#include "vel/validation/mrz/quick/mrz.h"

namespace tavex::jnx::quick_extractor {

class MrzReader {
 public:
  // No lines when there is no usable zone. `correctCheckDigits` lets the reader choose another
  // candidate for a doubtful character where that makes a check digit hold.
  virtual Mrz read(const qpxwrapper::native::QpxImage& image, bool correctCheckDigits) const = 0;
  Mrz read(const qpxwrapper::native::QpxImage& image) const { return read(image, false); }

 protected:
  ~MrzReader() = default;
};

// Through the image engine, whose failures it throws as std::runtime_error.
class EqpxMrzReader final : public MrzReader {
 public:
  using MrzReader::read;
  Mrz read(const qpxwrapper::native::QpxImage& image, bool correctCheckDigits) const override;

  // Lines of one length; none if the engine had to fill in any character.
  static Mrz toMrz(const vel::mrz::ZoneReading& reading);
};

}  // namespace tavex::jnx::quick_extractor

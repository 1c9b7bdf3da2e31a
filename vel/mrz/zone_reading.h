// Has the image engine find and read the machine-readable zone of an image.
#pragma once

#include <string>
#include <vector>

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/document/rectangle.h"

namespace tavex::vel::mrz {

struct ZoneRequest {
  bool suppressBackground = false;
  // Lets the engine try its runners-up where a field's check digit fails.
  bool repairCheckDigits = false;
  // A special layout such as "FRANCE_ID_1994". The engine takes at most 31 bytes.
  std::string documentKind = {};
};

struct ZoneLine {
  std::string text;
  // Per character: '0' (least sure) to '9', or 'F' for a filler that pads the line.
  std::string confidences;
  // From the line's top-left to its bottom-right corner, in pixels of the image. Not upright when
  // the document is not.
  document::Rectangle rectangle = {};
};

struct ZoneReading {
  int status = 0;      // Negative for a failure, which Qpx::error names and which leaves no lines.
  bool found = false;  // Whether at least one line was read.
  std::vector<ZoneLine> lines;  // At most three, the document's top line first.
};

ZoneReading readZone(const jnx::qpxwrapper::native::QpxImage& image,
                     const ZoneRequest& request = {});

}  // namespace tavex::vel::mrz

// The capture kit's quick-extraction settings and the data fields that extraction yields.
#pragma once

#include <string>
#include <vector>

namespace webshell::kit {

// Kit symbology numbers of the barcodes that quick extraction reads.
constexpr int kQuickExtractionCode39 = 4;
constexpr int kQuickExtractionPdf417 = 7;
constexpr int kQuickExtractionQr = 8;

// A property holder; the kit's factory makes it with its defaults.
class TVXQuickExtractionSettings {
 public:
  std::vector<int> barcodes;
  float faceLeftPadding = 0, faceRightPadding = 0, faceTopPadding = 0, faceBottomPadding = 0;
};

struct TVXRect {
  int rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
};

struct TVXDataField {
  std::string name;
  std::string value;
  double confidence = 0;
  TVXRect rect;
};

}  // namespace webshell::kit

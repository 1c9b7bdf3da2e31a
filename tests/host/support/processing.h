// A processing call with its outputs, and its JSON report parsed strictly.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/host/support/host.h"
#include "tests/support/scenes.h"

namespace test_support {

inline const std::string kCropOperations = "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_";
inline const std::string kFlatOperations = "_DeviceType_0_DoNoPageDetection_";

// The token for one "Key=value".
std::string setting(const std::string& assignment);

// Values by path, such as "Front Side/Text Lines/Lines/0/OCR Data". A missing one throws.
class Report {
 public:
  Report() = default;
  explicit Report(const std::string& json);  // Throws unless it is well formed.

  bool has(const std::string& path) const { return values_.contains(path); }
  const std::string& text(const std::string& path) const;
  double number(const std::string& path) const { return std::stod(text(path)); }

  // Of the object at `path`, from its members "TLx" to "BRy".
  Corners corners(const std::string& path) const;
  Corners page_corners() const { return corners("Front Side/Page Detection/Tetragon/Corners"); }

  // One member of each of the front's text lines.
  std::vector<std::string> of_lines(const std::string& member) const;

 private:
  std::map<std::string, std::string> values_;
};

struct Processed {
  int status = 0;
  HostImage front;
  HostImage back;
  HostImage index;
  std::string text;  // The report.
  std::vector<int> progress;

  Report report() const { return Report(text); }
};

Processed process(const std::string& operations, const HostImage& front,
                  const HostImage* back = nullptr);

// The largest distance between corners of the same name.
double corner_error(const Corners& found, const Corners& truth);

}  // namespace test_support

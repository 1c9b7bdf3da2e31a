// Has the image engine find and read a machine-readable zone in a part of a frame.
#pragma once

#include <optional>
#include <string>

#include "vel/machine_vision/detectors/mrz/mrz_side.h"

namespace tavex::vel::machine_vision {

// In pixels of the frame.
struct EngineZone {
  struct Line {
    cv::Point2d start;  // Where the reading begins.
    cv::Point2d end;
    std::vector<cv::Point2d> corners;
    std::wstring text;
  };

  bool found = false;
  MrzDocumentTop top = MrzDocumentTop::kUnknown;
  int dpi = 0;
  std::vector<Line> lines;  // The document's top line first.

  std::vector<std::wstring> texts() const;
  std::vector<LineEnds> straightLines(const StraightView& view) const;
};

// Empty when the engine fails, or the region holds no pixel of the frame.
std::optional<EngineZone> readZoneIn(const cv::Mat& frame, cv::Rect region);

}  // namespace tavex::vel::machine_vision

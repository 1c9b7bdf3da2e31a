/*
 * Clips a region to the frame and has the engine find, orient and read a machine-readable zone in
 * it. The engine's record is in pixels of that region, so its points are moved by the region's
 * corner to become frame pixels. The resulting lines can then be listed as texts or mapped into a
 * straight view.
 */
#include "vel/machine_vision/detectors/mrz/engine_zone.h"

#include <span>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {

using jnx::qpxwrapper::native::Qpx;
using jnx::qpxwrapper::native::QpxImage;

std::vector<std::wstring> EngineZone::texts() const {
  std::vector<std::wstring> texts;
  for (const Line& line : lines) texts.push_back(line.text);
  return texts;
}

std::vector<LineEnds> EngineZone::straightLines(const StraightView& view) const {
  std::vector<LineEnds> straight;
  for (const Line& line : lines) {
    LineEnds& ends = straight.emplace_back();
    ends = {view.fromFrame(line.start), view.fromFrame(line.end)};
    // In a mirrored view the reading runs the other way, so the two ends change places.
    if (isMirrored(view.top())) std::swap(ends.start, ends.end);
  }
  return straight;
}

std::optional<EngineZone> readZoneIn(const cv::Mat& frame, cv::Rect region) {
  // OpenCV throws for a part that reaches over the frame's edge. The clipped corner is also the
  // origin added to the points below.
  region &= cv::Rect({}, frame.size());
  QpxImage image;
  if (region.empty() || image.fromMat(frame(region), true, false, QpxImage::kDefaultDpi) < 0) {
    return std::nullopt;
  }
  mrz_info_type record{};
  record.detect_orientation = record.read_characters = record.read_mrz = 1;
  record.orientation = EQPX_BAND_UPRIGHT;
  if (Qpx::findMrzLine(image, &record) < 0) return std::nullopt;

  EngineZone zone = {record.found != 0, topOfDirection(record.orientation), record.resolution, {}};
  const cv::Point2d origin = region.tl();
  // Asking a span for more elements than it holds is undefined, so the engine's count is limited
  // to the array.
  const int lineCount = std::clamp<int>(record.line_count, 0, EQPX_MRZ_MAX_LINES);
  for (mrz_line_info_type& line : std::span(record.lines).first(lineCount)) {
    numeric::tetragon_translate(line.tetragon, origin.x, origin.y);
    zone.lines.push_back({origin + cv::Point2d(line.start_x, line.start_y),
                          origin + cv::Point2d(line.end_x, line.end_y),
                          clockwiseCornersOf(line.tetragon),
                          jnx::utilities::Io::fromUTF8(line.text)});
  }
  return zone;
}

}  // namespace tavex::vel::machine_vision

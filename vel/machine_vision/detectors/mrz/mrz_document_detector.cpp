/*
 * Finds a passport-like document by its machine-readable zone, frame after frame. A frame is
 * reduced and turned into a black and white band, in which text lines are searched and their
 * direction is matched. A full zone is published straight away; a partial one gets a second, wider
 * search and then the engine's reading. Publishing needs the document's sides to be found around
 * the zone. Success stores the zone's direction and band, which narrow the next search, and
 * failure clears them, so that the next frame is searched whole.
 */
#include "vel/machine_vision/detectors/mrz/mrz_document_detector.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "vel/configuration/keys.h"
#include "vel/machine_vision/detectors/mrz/filler_match.h"

namespace tavex::vel::machine_vision {
namespace {

using Top = MrzDocumentTop;
using numeric::truncate;

constexpr size_t MIN_NUM_CHARS_EXPECTED_IN_PASSPORT = 39;   // In one line of a full zone.
constexpr size_t MIN_NUM_CHARS_EXPECTED_IN_PASSPORT2 = 22;  // In one line of a partial zone.
// Below the 22 of the first pass, as the second one searches near lines that were already found.
constexpr size_t kSecondPassMinChars = 15;
constexpr double kBandMarginInHeights = 4.5;

// A larger frame is searched as if it had this size and were reduced to a half.
constexpr int kLargestPlainFrame = 1920;
constexpr float kLargeFrameScale = 0.5f;
// A scaling factor from here up counts as 1, which saves a resize that would hardly shrink the
// frame.
constexpr float kLeastUnreducedScale = 0.95f;

// The side of the square whose mean each pixel is compared with; OpenCV demands an odd number.
constexpr int kThresholdWindow = 47;
// In grey levels after the contrast is stretched: where the mean is 200, pixels of 173 and darker
// are ink.
constexpr int kInkBelowMean = 27;
constexpr float kMinFrameMarginPixels = 6;

bool isFullZone(const TextLines& zone) {
  return zone.lines.size() == 2 && zone.longestCount() >= MIN_NUM_CHARS_EXPECTED_IN_PASSPORT;
}

// Puts the zone's first line first.
void amendMrz(std::vector<TextLine>& lines, Top top) {
  // Compares the first boxes, which exist because orientationMatch has already turned away lines
  // of fewer than two characters. For an upright zone with the lines at y 300 and 260, the
  // difference is -40 and they are swapped.
  if (lines.size() != 2) return;
  const cv::Point toSecond = lines[1].front().tl() - lines[0].front().tl();
  const int across = hasLevelLines(top) ? toSecond.y : toSecond.x;
  if (top == Top::kUp || top == Top::kLeft ? across < 0 : across > 0) std::swap(lines[0], lines[1]);
}

// Boxes come back relative to the image that was searched; adding its corner places them in the
// whole reduced frame.
void shift(TextLines& zone, cv::Point offset) {
  for (TextLine& line : zone.lines) {
    for (cv::Rect& box : line) box += offset;
  }
}

// The rows of `area` in a range, or its columns.
cv::Rect stripOf(const cv::Rect& area, bool horizontal, cv::Range range) {
  return horizontal ? cv::Rect(area.x, range.start, area.width, range.size())
                    : cv::Rect(range.start, area.y, range.size(), area.height);
}

// How far across them the lines would reach if they had all their characters, with room for more
// lines.
Corridor widenedExtent(const TextLines& part, double characterHeight) {
  // Vertical lines are transposed, so that y runs across the lines in both cases and one
  // calculation serves them.
  cv::Rect bounds;
  double meanAngle = 0;
  size_t fewest = NUM_CHARS_IN_PASSPORT;
  for (const TextLine& line : part.lines) {
    const cv::Rect own = part.horizontal ? boundsOf(line) : transposed(boundsOf(line));
    bounds |= own;
    meanAngle += std::atan2(own.height, own.width) / static_cast<double>(part.lines.size());
    fewest = std::min(fewest, line.size());
  }
  // `fewest` starts at the full count and can but fall, so this unsigned difference does not wrap.
  // The angle comes from the sides of a bounding box and has no sign, hence the equal reach on
  // both sides. With 10 characters missing, an angle of 0.1 and characters 20 pixels high, the
  // reach is (4.5 + 1.0) * 20, about 110 pixels.
  const auto missing = static_cast<double>(NUM_CHARS_IN_PASSPORT - fewest);
  const double reach = (kBandMarginInHeights + std::sin(meanAngle) * missing) * characterHeight;
  // The far end may lie beyond the image; the callers intersect the strip with it.
  return {std::max(bounds.y - reach, 0.0), bounds.br().y + reach};
}

// Dividing by the scale leads from the reduced frame back to the full one: at 0.5, rows 120 to 200
// become 240 to 400.
cv::Range rounded(Corridor extent, double scale = 1) {
  return {numeric::true_int(extent.from / scale), numeric::true_int(extent.to / scale)};
}

// A share of 0.05 of a frame 1000 pixels wide asks for 50 pixels, while 0.001 would give 1 and is
// raised to 6. A corner exactly on the margin fails.
bool keepsMargin(const std::vector<cv::Point2f>& corners, cv::Size2f frame, float share) {
  const float marginX = std::max(kMinFrameMarginPixels, share * frame.width);
  const float marginY = std::max(kMinFrameMarginPixels, share * frame.height);
  return std::ranges::all_of(corners, [&](cv::Point2f corner) {
    return marginX < corner.x && corner.x < frame.width - marginX && marginY < corner.y &&
           corner.y < frame.height - marginY;
  });
}

}  // namespace

void MRZDocumentDetectorConfig::initialize(const Configuration& configuration,
                                           const std::wstring& prefix) {
  using Config = MRZDocumentDetectorConfig;
  static constexpr configuration::Key<Config> kKeys[] = {
      {L".ErrorThreshold", &Config::ErrorThreshold},
      {L".NumCharacterThreshold2", &Config::NumCharacterThreshold2},
      {L".ROIExtensionMargin", &Config::ROIExtensionMargin},
      {L".ScalingFactor", &Config::ScalingFactor},
      {L".LowDPI", &Config::LowDPI},
      {L".HighDPI", &Config::HighDPI},
      {L".MinAspectRatio", &Config::MinAspectRatio},
      {L".CharacterHeight", &Config::CharacterHeight},
      {L".NumberOfOrientations", &Config::NumberOfOrientations},
      {L".FrameMargin", &Config::FrameMargin},
  };
  configuration::readKeys(configuration, prefix, kKeys, *this);
}

void MRZDocumentDetector::initialize(const Configuration& configuration,
                                     const std::wstring& prefix) {
  m_config.initialize(configuration, prefix);
  // The value stored under this key, not the key itself, is the prefix of the side search's own
  // settings.
  m_sideSearch.initialize(configuration, configuration.getWStringValue(prefix + L".SideConfig"));
  resetMembers();
}

// Forgetting the direction is enough to drop the stored band too, since prepareBand reads the band
// just when the direction is known.
void MRZDocumentDetector::resetMembers() {
  DetectedDocument blank;
  blank.m_Boundary = blankBoundary();
  blank.m_ReferenceFeature.m_ProjectedCorners.resize(4);
  blank.m_ReferenceFeature.m_DPI = -1;
  resetResult(blank);
  m_lastTop = Top::kUnknown;
}

void MRZDocumentDetector::processFrame(const cv::Mat& frame,
                                       const ReferenceFeatureConfig& switches) {
  signedResult();  // Refuses a detector that is not initialised.
  // Without RunDetection the last result stays as it is. A miss clears it along with the stored
  // band, so a document that has moved out of the band is looked for in the whole of the next
  // frame.
  if (switches.RunDetection && !detect(frame, switches.RunRecognition)) resetMembers();
  signedResult().m_IsInternalContrastLow = true;
}

bool MRZDocumentDetector::detect(const cv::Mat& frame, bool readText) {
  const std::optional<SearchBand> band = prepareBand(frame);
  if (!band) return false;
  // A negative setting would turn into a huge count when cast to an unsigned type.
  const auto minChars = static_cast<size_t>(std::max(m_config.NumCharacterThreshold2, 0));
  TextLines zone =
      detectMrzLines(band->binary, band->limits, directions(m_config.NumberOfOrientations == 1),
                     {minChars, m_config.ErrorThreshold});
  // The zone's own line count is passed as the expected one, so what is tested here is that there
  // are one or two lines, that a single line is long enough, and that some line has 22 characters.
  if (!isGoodMrz(zone.lines, zone.lines.size(), MIN_NUM_CHARS_EXPECTED_IN_PASSPORT2)) return false;
  // Has to come before the shift, because the boxes are still relative to the binary band that is
  // cut up for the match.
  const Top top = orientationMatch(band->binary, zone);
  if (top == Top::kUnknown) return false;

  shift(zone, band->place.tl());
  amendMrz(zone.lines, top);
  if (!isFullZone(zone)) return completePartialZone(frame, *band, zone, top, readText);
  if (!publishBoxes(frame, *band, zone, top)) return false;

  // Relies on the region, resolution and direction that publishBoxes has just stored.
  if (readText) readZoneText(frame);
  return true;
}

bool MRZDocumentDetector::isGoodMrz(const std::vector<TextLine>& lines, size_t expectedLines,
                                    size_t minChars) {
  if (lines.size() != expectedLines || lines.empty() || lines.size() > 2) return false;
  if (lines.size() == 1 && lines.front().size() < kWholeLineChars) return false;
  return std::ranges::any_of(lines, [&](const TextLine& line) { return line.size() >= minChars; });
}

cv::Point2d MRZDocumentDetector::rotate(const cv::Matx23d& rotation, cv::Point2f centre,
                                        cv::Size size, double x, double y, MrzDocumentTop top,
                                        bool back) {
  const cv::Point2d turned(rotation * cv::Vec3d(x, y, 1));
  const cv::Point2d centreTurned(rotation * cv::Vec3d(centre.x, centre.y, 1));
  switch (top) {
    case Top::kUp:
      return {x, y};
    // Flipping twice restores the point, so `back` makes no difference here: with a height of 100,
    // y 30 becomes 70, and 70 becomes 30.
    case Top::kDown:
      return {x, size.height - y};
    case Top::kLeft:
      return back ? cv::Point2d(turned.x - centreTurned.x, centreTurned.y + size.height - turned.y)
                  : cv::Point2d(centreTurned.x - turned.x, turned.y + size.height - centreTurned.y);
    case Top::kRight:
      return back ? cv::Point2d(turned.x + size.height - centreTurned.x,
                                turned.y + size.width - centreTurned.y)
                  : cv::Point2d(turned.x - centreTurned.x, turned.y - centreTurned.y);
    case Top::kUnknown:
      break;
  }
  return {};
}

void MRZDocumentDetector::readZoneText(const cv::Mat& frame) {
  // The stored resolution is that of the full frame, so a character height of 0.125 at 200 dpi
  // gives 25 pixels of room at either end of the lines. Where this reaches over the frame,
  // readZoneIn clips it.
  DetectedReferenceFeature& feature = signedResult().m_ReferenceFeature;
  // The region ends at the first and last characters, which the engine misreads on a border.
  const int room = truncate(m_config.CharacterHeight * static_cast<float>(feature.m_DPI));
  const cv::Point reach = hasLevelLines(m_lastTop) ? cv::Point(room, 0) : cv::Point(0, room);
  const cv::Rect region(feature.m_Region.tl() - reach, feature.m_Region.br() + reach);
  if (const auto reading = readZoneIn(frame, region)) feature.m_Values = reading->texts();
}

std::optional<MRZDocumentDetector::SearchBand> MRZDocumentDetector::prepareBand(
    const cv::Mat& frame) const {
  if (!isColorFrame(frame)) return std::nullopt;
  SearchBand band;
  // The resolutions of the settings hold for a large frame once it is brought down to a plain one.
  float plainScale = m_config.ScalingFactor < kLeastUnreducedScale ? m_config.ScalingFactor : 1;
  band.scale = plainScale;
  // A frame of 3840 x 2160 gets the scale 1920 / 3840 * 0.5 = 0.25 and is searched at 960 x 540,
  // while its height limits use 0.5. The configured factor plays no part for such frames.
  if (const int longerSide = std::max(frame.cols, frame.rows); longerSide > kLargestPlainFrame) {
    plainScale = kLargeFrameScale;
    band.scale = kLargestPlainFrame / static_cast<float>(longerSide) * plainScale;
  }
  band.limits = {m_config.CharacterHeight * m_config.LowDPI * plainScale,
                 m_config.CharacterHeight * m_config.HighDPI * plainScale, m_config.MinAspectRatio};

  const cv::Size size(truncate(frame.cols * band.scale), truncate(frame.rows * band.scale));
  band.place = cv::Rect({}, size);
  if (size.empty()) return std::nullopt;
  // After a success the search is confined to the rows or columns of the last zone, across the
  // full length of its lines.
  if (m_lastTop != Top::kUnknown) {
    band.place &= stripOf(band.place, hasLevelLines(m_lastTop), m_lastBand);
  }

  cv::Mat grey;
  cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
  if (size != grey.size()) cv::resize(grey, grey, size);
  double darkest = 0;
  double lightest = 0;
  cv::minMaxLoc(grey, &darkest, &lightest);
  // The stored band can miss a frame of another size altogether. A frame of a single grey level
  // would make the gain below divide by zero.
  if (band.place.empty() || lightest - darkest < 1) return std::nullopt;

  // The range is that of the whole reduced frame, not of the band. For greys from 40 to 190 the
  // gain is 1.7, which takes 40 to 0, 90 to 85 and 190 to 255.
  const double gain = 255 / (lightest - darkest);
  cv::Mat stretched;
  grey(band.place).convertTo(stretched, CV_8U, gain, -darkest * gain);
  // Inverted, so that ink is 255 as in the filler templates.
  cv::adaptiveThreshold(stretched, band.binary, 255, cv::ADAPTIVE_THRESH_MEAN_C,
                        cv::THRESH_BINARY_INV, kThresholdWindow, kInkBelowMean);
  return band;
}

// Once a zone has been found, lines in the other direction are no longer searched until a reset.
// With no zone known, horizontal lines are searched, and vertical ones too unless the caller rules
// them out.
LineDirections MRZDocumentDetector::directions(bool horizontalOnly) const {
  const bool wasHorizontal = hasLevelLines(m_lastTop);
  return {.horizontal = wasHorizontal || m_lastTop == Top::kUnknown,
          .vertical = !wasHorizontal && !horizontalOnly};
}

// The mean character height over the configured one, brought back to the full frame: 12 pixels at
// a scale of 0.5 and a height of 0.125 give 12 / 0.125 / 0.5 = 192. The zone needs at least one
// box, which the callers' checks on line length ensure.
int MRZDocumentDetector::estimateDPI(const TextLines& zone, double scale) const {
  double heights = 0;
  for (const TextLine& line : zone.lines) {
    for (const cv::Rect& box : line) heights += zone.horizontal ? box.height : box.width;
  }
  return truncate(heights / static_cast<double>(zone.boxCount()) / m_config.CharacterHeight /
                  scale);
}

// Searches once more around the part that was found, more leniently, and then asks the engine.
bool MRZDocumentDetector::completePartialZone(const cv::Mat& frame, const SearchBand& band,
                                              const TextLines& part, Top top, bool readText) {
  const int dpi = estimateDPI(part, band.scale);
  // Back in pixels of the reduced frame, in which the boxes of the part lie.
  const double characterHeight = dpi * band.scale * m_config.CharacterHeight;
  const Corridor extent = widenedExtent(part, characterHeight);

  // A band that is much narrower than the frame already is searched whole.
  const bool isNarrow = frame.cols / band.place.width != frame.rows / band.place.height;
  // The quotients are whole numbers: a frame of 1920 x 1080 with a band of 960 x 108 gives 2 and
  // 10, which counts as narrow. Neither divisor is 0, because prepareBand refuses an empty band.
  const cv::Rect strip =
      isNarrow ? band.place : band.place & stripOf(band.place, part.horizontal, rounded(extent));
  if (strip.empty()) return false;
  // The binary image starts at the band's corner, so the strip is made relative to it for the
  // search; the result is then moved by the strip's own corner.
  TextLines zone =
      detectMrzLines(band.binary(strip - band.place.tl()), band.limits, directions(part.horizontal),
                     {kSecondPassMinChars, m_config.ErrorThreshold, /*secondPass=*/true});
  shift(zone, strip.tl());
  // The second search can also return lines in the other direction, to which the direction found
  // for the part would not apply.
  if (isFullZone(zone) && zone.horizontal == part.horizontal) {
    return publishBoxes(frame, band, zone, top);
  }

  // The engine reads the frame at full size, hence the extent divided by the scale.
  const cv::Rect readable(0, 0, frame.cols - 1, frame.rows - 1);
  const std::optional<EngineZone> reading =
      readZoneIn(frame, readable & stripOf(readable, part.horizontal, rounded(extent, band.scale)));
  if (!reading || reading->lines.empty() || reading->top == Top::kUnknown) return false;
  // Stored before the sides are known; if publish then fails, processFrame clears the result.
  if (readText && reading->found) signedResult().m_ReferenceFeature.m_Values = reading->texts();
  const cv::Point2d margin =
      part.horizontal ? cv::Point2d(0, characterHeight) : cv::Point2d(characterHeight, 0);
  // The direction is now the engine's, but the resolution is still the one estimated from the
  // part's boxes.
  return publish(frame, geometryOfReading(*reading, margin, frame.size()), dpi, band.scale);
}

bool MRZDocumentDetector::publishBoxes(const cv::Mat& frame, const SearchBand& band,
                                       const TextLines& zone, Top top) {
  const ZoneGeometry geometry =
      geometryOfBoxes(zone.lines, top, band.scale, m_config.ROIExtensionMargin, frame.size());
  return publish(frame, geometry, estimateDPI(zone, band.scale), band.scale);
}

// Fills the result if the document's sides are found around the zone.
bool MRZDocumentDetector::publish(const cv::Mat& frame, const ZoneGeometry& zone, int dpi,
                                  double scale) {
  const StraightView view(zone.top, frame.size());
  const std::optional<DetectedDocumentBoundary> boundary =
      findBoundaryAroundZone(m_sideSearch, frame, view, dpi, zone.lines);
  // Nothing has been written up to here, so the result and the stored band change together or not
  // at all.
  if (!boundary) return false;

  // A document counts as whole when both lines were found, the longest is long enough and all
  // corners keep clear of the frame's edge; failing one of these, it is partial.
  const bool hasTwoLines = zone.lines.size() == 2;
  const bool isWhole = hasTwoLines && zone.longestLine >= kWholeLineChars &&
                       keepsMargin(boundary->m_Corners, frame.size(), m_config.FrameMargin);
  DetectedDocument& result = signedResult();
  result.m_Boundary = *boundary;
  result.m_Boundary.m_BoundaryType =
      isWhole ? DetectedDocumentBoundary::WHOLE_OBJECT : DetectedDocumentBoundary::PARTIAL_OBJECT;

  DetectedReferenceFeature& feature = result.m_ReferenceFeature;
  feature.m_FeatureType = DetectedReferenceFeature::PASSPORT;
  feature.m_Direction = directionOf(zone.top);
  feature.m_DPI = dpi;
  feature.m_Region = zone.region;
  feature.m_TextLineCorners = zone.lineCorners;
  // The projection needs both lines; with a single one, the corners of the boundary stand in.
  feature.m_ProjectedCorners =
      hasTwoLines ? view.outlineInFrame(getPassportProjectedCorners(
                        zone.lines[0], zone.lines[1], zone.top, dpi, m_config.CharacterHeight))
                  : boundary->m_Corners;

  // Transposed for vertical lines, so that y and height measure across the lines, as stripOf
  // expects of the range.
  const cv::Rect level = hasLevelLines(zone.top) ? zone.region : transposed(zone.region);
  m_lastTop = zone.top;
  // Kept in pixels of the reduced frame, where prepareBand applies it: at a scale of 0.25, rows
  // 800 to 1000 become 200 to 250.
  m_lastBand = {truncate(level.y * scale), truncate(level.br().y * scale)};
  return true;
}

}  // namespace tavex::vel::machine_vision

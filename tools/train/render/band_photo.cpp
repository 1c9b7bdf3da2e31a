/*
 * Sets a character among neighbours in a short line, draws the line a few pixels tall, and puts it
 * through blur, tint, noise, JPEG, enlargement and the engine's binariser. The character is also
 * drawn alone with the same pose and frame. That second drawing is not photographed; it shows
 * which of the binarised ink belongs to the character and how much there should have been. A
 * result that lost too much is dropped and nothing is returned. The random choices are drawn from
 * the studio's one generator, so reordering calls changes what a seed produces.
 */
#include "tools/train/render/band_photo.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/codeline/band/band_binarize.h"
#include "tests/engine/support/images.h"

namespace train {
namespace {

constexpr int kBandBinarizeLevel = 4;  // As the zone reader asks.
constexpr int kBandDpi = 300;

// Ink within 80 to 120 levels of the paper, as on a laminated card under a lamp; now and then more.
struct Tones {
  // In OpenCV's channel order: blue, green, red.
  cv::Scalar paper;
  // Levels taken from the paper where the ink covers a pixel fully.
  double contrast;
};

Tones choose_tones(Random& random) {
  const double contrast = random.chance(0.8) ? random.uniform(80, 120) : random.uniform(120, 190);
  // The lower bound keeps full ink off black: with a contrast of 100 the red channel of the paper
  // is at least 130, so its ink stays at 30 or more before noise.
  const double paper = random.uniform(contrast + 30, 245);
  const double tint = random.uniform(0, 18);
  // Red keeps the full level while blue and green each lose a share of the tint of their own, so
  // the paper is neutral or warm.
  return {{paper - tint * random.uniform(0, 1), paper - tint * random.uniform(0, 1), paper},
          contrast};
}

struct Setting {
  Lettering lettering;
  // Index of the wanted character in `lettering`, equal to the number of neighbours before it.
  size_t centre;
};

// The character flanked by up to two neighbours a side, a monospaced band's pitch apart.
std::optional<Setting> set_in_band(Face& face, char32_t character, std::u32string_view neighbours,
                                   bool with_neighbours, Random& random) {
  std::u32string text;
  const int before = with_neighbours ? random.below(3) : 0;
  const int after = with_neighbours ? random.below(3) : 0;
  for (int i = 0; i < before; ++i) text += random.pick(neighbours);
  text += character;
  for (int i = 0; i < after; ++i) text += random.pick(neighbours);
  const Glyph* own = face.glyph(character);
  if (own == nullptr) return std::nullopt;
  // Zones are set at about 1.1 to 1.3 capital heights a character.
  const double pitch = random.uniform(1.05, 1.3);
  Lettering lettering = set_text(face, text);
  // Must precede any use of `centre`, which would index past the end of an empty lettering.
  if (lettering.empty()) return std::nullopt;
  for (size_t i = 0; i < lettering.size(); ++i) {
    const Glyph& glyph = *lettering[i].glyph;
    // Replaces the face's own spacing by equal cells and centres each advance in its cell. With a
    // pitch of 1.2 and an advance of 0.8, glyph 2 starts at 2.4 + 0.2 = 2.6.
    lettering[i].origin.x = i * pitch + (pitch - glyph.advance) / 2;
  }
  return Setting{std::move(lettering), static_cast<size_t>(before)};
}

// A colour JPEG of quality 70 to 85; the encoder's defaults halve the chroma both ways (4:2:0).
cv::Mat compress(const cv::Mat& picture, Random& random) {
  std::vector<uint8_t> bytes;
  cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, 70 + random.below(16)});
  return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// Gives 255 where the binariser left ink, or an empty matrix if it failed, which the caller has to
// check.
cv::Mat binarize_as_band(const cv::Mat& picture) {
  eqpx::Image band = test_support::to_image(picture, kBandDpi);
  eqpx::Image bitonal;
  if (failed(eqpx::codeline::binarize_band_image(band, kBandBinarizeLevel, 0, bitonal))) return {};
  return test_support::to_mat(bitonal) < 128;
}

}  // namespace

std::optional<Print> photograph_in_band(Face& face, char32_t character,
                                        std::u32string_view neighbours,
                                        const BandPhotoConditions& conditions, Studio& studio) {
  Random& random = studio.random;
  const std::optional<Setting> setting =
      set_in_band(face, character, neighbours, conditions.neighbours, random);
  if (!setting) return std::nullopt;
  const double severity = random.uniform(0.3, 1);
  Conditions shape{.min_height = conditions.min_height, .max_height = conditions.max_height};
  Pose pose =
      choose_pose(shape, setting->lettering[setting->centre].glyph->stroke, severity, random);
  // Ink spreads on soft paper until counters are slits.
  pose.weight =
      std::min<double>(setting->lettering[0].glyph->stroke, 0.13) * random.uniform(-0.15, 0.6);

  const Lettering& lettering = setting->lettering;
  // The glyph keeps its origin within the line, so it lands on the same place as in the full
  // drawing.
  const Lettering centre = {lettering[setting->centre]};
  cv::Rect2f extent;
  for (const PlacedGlyph& placed : lettering) {
    const cv::Rect2f box = placed.glyph->box + placed.origin;
    extent = extent.empty() ? box : extent | box;
  }
  // The pose may turn or slant the line, so any corner can become the outermost; all four are
  // mapped to pixels before the bounds are taken.
  cv::Point2f low(1e9, 1e9), high(-1e9, -1e9);
  for (float x : {extent.x, extent.br().x}) {
    for (float y : {extent.y, extent.br().y}) {
      const cv::Point2f point = pose.matrix * cv::Point2f(x, y);
      low = {std::min(low.x, point.x), std::min(low.y, point.y)};
      high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
  }
  // The band around the line, about a character's height above and below.
  const cv::Point2f margin(2, 2 + 0.8f * pose.height);
  const cv::Rect2f frame(low - margin, high + margin);
  cv::Mat coverage = draw_coverage(lettering, pose, frame, random);
  const cv::Mat own = draw_coverage(centre, pose, frame, random);
  // Partly covered pixels count by their share, so this is the area expected at the small size.
  const double ink_area = cv::sum(own)[0];

  // Two independent blurs, one fixed and one growing with the text, add as squares: 0.3 and 0.4
  // act as a single 0.5.
  const double blur = std::hypot(random.uniform(0.3, 0.6), pose.height * random.uniform(0, 0.1));
  cv::GaussianBlur(coverage, coverage, {}, blur);
  const Tones tones = choose_tones(random);
  cv::Mat picture(coverage.size(), CV_8UC3);
  for (int channel = 0; channel < 3; ++channel) {
    cv::Mat level = tones.paper[channel] - tones.contrast * coverage;
    // Each channel draws fresh noise, which makes the grain coloured. It is added in floating
    // point, and the conversion to bytes below clamps what leaves 0 to 255.
    cv::scaleAdd(noise_patch(coverage.size(), random.below(2), random), random.uniform(1, 5), level,
                 level);
    cv::Mat bytes;
    level.convertTo(bytes, CV_8U);
    cv::insertChannel(bytes, picture, channel);
  }
  // Compression comes before enlargement, so its 8-pixel blocks grow with the text to 24 to 32
  // pixels.
  picture = compress(picture, random);
  const double zoom = random.uniform(3, 4);
  cv::resize(picture, picture, {}, zoom, zoom, cv::INTER_CUBIC);

  Print print{binarize_as_band(picture)};
  if (print.ink.empty()) return std::nullopt;
  cv::Mat vicinity;
  // Sized by the binarised picture, not by `zoom`, because the masks must match exactly to be
  // combined. Nearest-neighbour sampling keeps the mask to 0 and 255.
  cv::resize(own > 0.2, vicinity, print.ink.size(), 0, 0, cv::INTER_NEAREST);
  // Grows the mask by 4 or 5 enlarged pixels, a little over one original pixel, to take in ink
  // that blur has spread.
  cv::dilate(vicinity, vicinity, {}, {-1, -1}, 1 + cvRound(zoom));
  print.box = cv::boundingRect(print.ink & vicinity);
  // Faint strokes may go, but not the glyph.
  const double ink =
      print.box.empty() ? 0 : cv::countNonZero(print.ink(print.box) & vicinity(print.box));
  const double own_height = cv::boundingRect(own > 0.5).height * zoom;
  // Area grows with the square of the zoom: 20 pixels of ink at zoom 3 should give 180, and fewer
  // than 63 is refused. Height grows linearly, so 10 pixels become 30 and at least 21 must remain.
  if (ink < 0.35 * ink_area * zoom * zoom || print.box.height < 0.7 * own_height) {
    return std::nullopt;
  }
  return print;
}

}  // namespace train

/*
 * Makes shapes that should not be read as characters. Some come from nothing but noise and drawn
 * strokes; others are made from real lettering by crowding it, cutting it or taking the paper it
 * encloses. Each printing or cutting function returns a mask with the box of its ink, or nothing
 * if the attempt gave no usable shape, so callers must expect empty results. Fragments and grounds
 * that resemble a plain mark are refused, since such marks are characters too.
 */
#include "tools/train/render/junk.h"

#include <numbers>
#include <opencv2/imgproc.hpp>

namespace train {
namespace {

// Families of wavy lines, as on passports and cheques.
cv::Mat draw_guilloche(cv::Size size, Random& random) {
  cv::Mat pattern = cv::Mat::zeros(size, CV_32F);
  for (int family = 1 + random.below(2); family > 0; --family) {
    const float angle = random.uniform(0, std::numbers::pi);
    // Phase per pixel: a spacing of 8 pixels gives 0.785, a full turn every 8 pixels across the
    // lines.
    const float across = 2 * std::numbers::pi / random.uniform(5, 16);
    const cv::Point2f wave(across * std::cos(angle), across * std::sin(angle));
    // Shared by the whole family, so its lines bend together. One unit of noise shifts the phase
    // by 1.5, nearly two pixels at a spacing of 8.
    const cv::Mat bend = noise_patch(size, 4, random);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        pattern.at<float>(y, x) += std::sin(wave.x * x + wave.y * y + 1.5f * bend.at<float>(y, x));
      }
    }
  }
  return pattern;
}

}  // namespace

std::optional<Print> print_texture(Random& random) {
  const int side = 20 + random.below(40);
  const cv::Size size(side, side);
  const int coarseness = 1 + random.below(3);
  // The second patch takes a smaller setting than the first and at most 0.6 of its strength, so it
  // adds detail without taking over.
  cv::Mat field = noise_patch(size, coarseness, random) +
                  noise_patch(size, random.below(coarseness), random) * random.uniform(0, 0.6);
  if (random.chance(0.2)) field = 0.5 * field + draw_guilloche(size, random);
  // Highest where the field crosses zero, so contours become ink: a threshold of 0.6 keeps values
  // within 0.3 of zero.
  if (random.chance(0.2)) field = 1.2 - 2 * cv::abs(field);  // Ridges.
  // Only the width is stretched, to between half and double, which gives the grain a direction.
  if (random.chance(0.3)) cv::resize(field, field, {}, random.log_uniform(0.5, 2), 1);
  return pick_component(field > random.uniform(0.1, 1.2), random);
}

std::optional<Print> print_ground(Random& random) {
  constexpr int kLeastWidth = 3;  // Pixels; a code line gives smaller ink no cell.
  constexpr int kLeastHeight = 7;
  const int height = 20 + random.below(30);
  const cv::Size size(cvRound(height * random.uniform(0.4, 1.1)), height);
  cv::Mat ink = noise_patch(size, random.below(3), random) > random.uniform(1.2, 2.3);
  if (random.chance(0.5)) {
    // Erases patches of the hatching below, which breaks its lines into separate strokes.
    const cv::Mat kept = noise_patch(size, 1 + random.below(2), random) > random.uniform(-0.5, 0.8);
    const double spacing = random.uniform(4, 10);
    // How far a line leans over the full height; a run equal to the height is 45 degrees.
    const double run = random.uniform(0.6, 1.6) * (random.chance(0.5) ? 1 : -1) * height;
    cv::Mat hatching = cv::Mat::zeros(size, CV_8U);
    // A line leans by at most 1.6 heights, so starting 2 heights outside on both sides leaves no
    // corner bare.
    for (double x = -2.0 * height; x < size.width + 2.0 * height; x += spacing) {
      cv::line(hatching, {cvRound(x), 0}, {cvRound(x - run), height - 1}, 255, 1);
    }
    ink |= hatching & kept;
  }
  if (random.chance(0.25)) {
    const int x = random.chance(0.5) ? random.below(2) : size.width - 1 - random.below(2);
    // Begins in the upper half and ends in the lower, so it runs through the middle whatever is
    // drawn.
    cv::line(ink, {x, random.below(height / 2)}, {x, height - 1 - random.below(height / 2)}, 255,
             1 + random.below(2));
  }
  const Print ground{ink, cv::boundingRect(ink)};
  // Also catches a ground without ink, whose box is empty.
  if (ground.box.width < kLeastWidth || ground.box.height < kLeastHeight) return std::nullopt;
  if (is_plain_mark(ground)) return std::nullopt;
  return ground;
}

std::optional<Print> print_scribble(Random& random) {
  constexpr int kSide = 56;
  constexpr int kFractionBits = 4;
  const cv::Point2d sweep(random.uniform(3, 12), random.uniform(6, 18));
  const cv::Point2d rate(random.uniform(0.2, 0.5), random.uniform(0.2, 0.5));
  const cv::Point2d phase(random.uniform(0, 6.3), random.uniform(0, 6.3));
  const double drift = random.uniform(0.1, 0.8);
  const double slant = random.uniform(-0.6, 0.2);
  const int length = 15 + random.below(30);
  std::vector<cv::Point> path;
  for (int t = 0; t < length; ++t) {
    // The height of the loops swells and shrinks by up to 35 percent along the path. At most it
    // reaches 18 * 1.35 = 24.3 pixels, within the 28 from centre to edge.
    const double y = sweep.y * std::sin(rate.y * t + phase.y) * (1 + 0.35 * std::sin(0.13 * t));
    const double x = sweep.x * std::sin(rate.x * t + phase.x) + drift * (t - length / 2);
    // Points are in sixteenths of a pixel, which `polylines` undoes through its shift; whole
    // pixels would make the curves jagged.
    path.push_back(cv::Point2d(kSide / 2 + x + slant * y, kSide / 2 + y) * (1 << kFractionBits));
  }
  cv::Mat ink = cv::Mat::zeros(kSide, kSide, CV_8U);
  cv::polylines(ink, path, false, 255, 1 + random.below(3), cv::LINE_AA, kFractionBits);
  return pick_component(ink > random.uniform(40, 160), random);
}

Lettering set_touching(Face& face, std::u32string_view text, Random& random) {
  Lettering lettering = set_text(face, text);
  // Goes from left to right because each edge depends on where the previous glyph was moved. With
  // an edge at 0.7 and ink starting 0.06 after the origin, the origin goes to 0.64, give or take
  // 0.05.
  for (size_t i = 1; i < lettering.size(); ++i) {
    const float edge = lettering[i - 1].origin.x + lettering[i - 1].glyph->box.br().x;
    lettering[i].origin.x = edge - lettering[i].glyph->box.x + random.uniform(-0.05, 0.05);
  }
  return lettering;
}

std::optional<Print> print_touching(Face& face, std::u32string_view text,
                                    const Conditions& conditions, Studio& studio) {
  return print_lettering(set_touching(face, text, studio.random), conditions, studio);
}

std::optional<Print> cut_fragment(const Print& print, Random& random) {
  cv::Rect part = print.box;
  const bool upright_cut = random.chance(0.75);
  // References into `part`, so the lines below cut either its width or its height.
  int& start = upright_cut ? part.x : part.y;
  int& length = upright_cut ? part.width : part.height;
  const int kept = cvRound(length * random.uniform(0.35, 0.62));
  if (kept < 3) return std::nullopt;
  // Keeps the far end half the time; otherwise the near end stays.
  if (random.chance(0.5)) start += length - kept;
  length = kept;
  // The box found is relative to the part, so the part's corner is added to place it in the full
  // mask.
  const Print fragment{print.ink, cv::boundingRect(print.ink(part)) + part.tl()};
  if (fragment.box.empty() || is_plain_mark(fragment)) return std::nullopt;
  return fragment;
}

std::optional<Print> cut_counter(const Print& print, Random& random) {
  // Inverting the print turns enclosed and bordering paper into ink, from which one piece is
  // taken.
  return pick_component(~print.view(), random);
}

bool is_plain_mark(const Print& print) {
  const auto [shorter, longer] = std::minmax(print.box.width, print.box.height);
  // Mostly solid, like a stop, or long and thin: 5 by 20 counts as a bar because 5 is below 6.6,
  // while 7 by 20 passes as long as it is not too full.
  return print.fill() > 0.66 || shorter < 0.33 * longer;
}

}  // namespace train

/*
 * Turns glyph outlines into worn 1-bit pictures and then into the grids the network reads.
 * print_lettering is the main path: it draws a pose and a blur, renders float coverage, wears,
 * blurs and adds noise to it, thresholds it, boxes the ink near the glyphs and refuses what has
 * lost its shape. turn_print serves add_intruder as well as outside callers, and sample_print ends
 * the path by handing a boxed print to the engine. The random draws come from one shared
 * generator, so adding, dropping or reordering a draw changes the examples made after it.
 */
#include "tools/train/render/press.h"

#include <algorithm>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "engine/core/bits.h"
#include "engine/text/network/char_region.h"

namespace train {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// Takes the extremes over the four transformed corners of each glyph box, since under skew and
// slant any corner can be the outermost. Stroke weight and wobble are not included; the caller's
// margin has to hold them. The lettering must not be empty, or the starting sentinels would span a
// huge rectangle.
cv::Rect2f pixel_bounds(const Lettering& lettering, const Pose& pose) {
  cv::Point2f low(1e9, 1e9), high(-1e9, -1e9);
  for (const PlacedGlyph& placed : lettering) {
    const cv::Rect2f box = placed.glyph->box + placed.origin;
    for (float x : {box.x, box.br().x}) {
      for (float y : {box.y, box.br().y}) {
        const cv::Point2f corner = pose.matrix * cv::Point2f(x, y);
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
      }
    }
  }
  return {low, high};
}

// A smooth displacement along `count` pixels.
std::vector<float> make_wave(int count, const Pose& pose, Random& random) {
  const double amplitude = random.normal(pose.wobble);
  // The phase advances 2 to 8 radians over one unit of height, whatever the resolution: at 20
  // pixels to the unit that is 0.1 to 0.4 radians a pixel.
  const double frequency = random.uniform(2, 8) / pose.height;
  const double phase = random.uniform(0, 2 * std::numbers::pi);
  std::vector<float> wave(count);
  for (int i = 0; i < count; ++i) wave[i] = amplitude * std::sin(phase + frequency * i);
  return wave;
}

cv::Size2d choose_blur(const Pose& pose, double severity, Random& random) {
  // Combines a blur fixed in pixels with one that grows with the lettering. At severity 1 and
  // height 40 the second part reaches 40 * 0.07 = 2.8 pixels, the first at most 0.75.
  const double blur = std::hypot(random.uniform(0.2, 0.5 + 0.25 * severity),
                                 pose.height * random.uniform(0, 0.015 + 0.055 * severity));
  // A factor above 1 smears sideways and one below 1 smears vertically; multiplying one axis and
  // dividing the other keeps the product of the two deviations.
  const double motion = std::exp(random.normal(0.1 + 0.2 * severity));
  return {blur * motion, blur / motion};
}

// Half of the lines lie within a few degrees of horizontal or vertical, the rest at any angle.
// They run 200 pixels either way from a point in the picture, so in a larger picture an end may
// show.
void draw_stray_line(cv::Mat& picture, double level, double width, Random& random) {
  const cv::Point2d through(random.uniform(0, picture.cols), random.uniform(0, picture.rows));
  const double angle =
      random.chance(0.5) ? random.below(2) * 90 + random.normal(4) : random.uniform(0, 180);
  const cv::Point2d reach(200 * std::cos(angle * kRadiansPerDegree),
                          200 * std::sin(angle * kRadiansPerDegree));
  // OpenCV rejects a thickness of 0, which thin widths round to: 11 * 0.02 = 0.22 pixels.
  cv::line(picture, through - reach, through + reach, level, std::max(1, cvRound(width)));
}

// What happens on the paper: starved ink, scratches, background lines and dirt.
void wear_paper(cv::Mat& coverage, const Pose& pose, double severity, Random& random) {
  if (random.chance(0.5 * severity)) {
    const cv::Mat mottle = noise_patch(coverage.size(), random.below(4), random);
    // The mottle has deviation 1, so the factor scatters around 0.8 by 0.05 to 0.25. Coverage may
    // leave 0..1 here, and nothing clamps it afterwards.
    coverage = coverage.mul(0.8 + mottle * random.uniform(0.05, 0.25));
  }
  if (random.chance(0.15 * severity)) {
    draw_stray_line(coverage, 0, pose.height * random.uniform(0.02, 0.08), random);
  }
  if (random.chance(0.15 * severity)) {
    cv::Mat line = cv::Mat::zeros(coverage.size(), CV_32F);
    draw_stray_line(line, random.uniform(0.3, 0.9), pose.height * random.uniform(0, 0.06), random);
    // The line is drawn on its own layer and merged by maximum, because drawing it straight onto
    // the coverage would lighten full ink to the line's level.
    coverage = cv::max(coverage, line);
  }
  if (random.chance(0.15 * severity)) {
    const cv::Point at(random.below(coverage.cols), random.below(coverage.rows));
    cv::circle(coverage, at, cvRound(pose.height * random.uniform(0, 0.07)), 1, cv::FILLED);
  }
}

// Moves each side separately, outwards by up to 12% of the longer side or inwards by up to 6%. The
// original box comes back unless more than half of both dimensions survives: a 2 x 40 box can lose
// 2 pixels on the left and on the right, which leaves nothing.
cv::Rect loosen(cv::Rect box, cv::Size limit, Random& random) {
  const double reach = std::max(box.width, box.height);
  const auto slip = [&] {
    return random.chance(0.5) ? cvRound(reach * random.uniform(-0.06, 0.12)) : 0;
  };
  const int left = slip(), top = slip(), right = slip(), bottom = slip();
  const cv::Rect loose =
      cv::Rect(box.x - left, box.y - top, box.width + left + right, box.height + top + bottom) &
      cv::Rect({}, limit);
  return loose.width * 2 > box.width && loose.height * 2 > box.height ? loose : box;
}

// Grows the box on one side, up to a mark that does not belong to the character.
void add_intruder(Print& print, Random& random) {
  const int reach = std::max(print.box.width, print.box.height);
  const int depth = 1 + cvRound(reach * random.uniform(0.06, 0.22));
  const int turns = random.below(4);
  cv::Mat ink;
  // The view is a window into a larger picture, and without BORDER_ISOLATED OpenCV would fill the
  // border from the pixels around that window instead of with blank paper.
  cv::copyMakeBorder(turn_print(print, turns).view(), ink, 0, 0, depth, 0,
                     cv::BORDER_CONSTANT | cv::BORDER_ISOLATED, 0);
  // The ellipse is centred on the outermost column, so half of it shows, like a neighbour cut by
  // the box. A strip 5 deep gets a radius of at most 3, which leaves a blank column before the
  // character.
  const cv::Size radii(cvRound(depth * random.uniform(0, 0.6)),
                       cvRound(ink.rows * random.log_uniform(0.03, 0.4)));
  cv::ellipse(ink, {0, random.below(ink.rows)}, radii, 0, 0, 360, 255, cv::FILLED);
  print = turn_print({ink, {{}, ink.size()}}, 4 - turns);
}

// Whether what came out still has the extent and about the ink of what was printed.
bool is_legible(const Print& print, const cv::Size2f& size, double ink_area) {
  constexpr float kSlack = 2;  // Pixels.
  const double ink = cv::countNonZero(print.view());
  return print.box.height + kSlack > 0.85 * size.height &&
         print.box.width + kSlack > 0.7 * size.width && ink > 0.5 * ink_area &&
         ink < 2.6 * ink_area + kSlack;
}

}  // namespace

Lettering set_text(Face& face, std::u32string_view text, double tracking) {
  Lettering lettering;
  float pen = 0;
  for (char32_t character : text) {
    const Glyph* glyph = face.glyph(character);
    // One missing glyph discards the whole row, and print_lettering answers an empty row with
    // nothing.
    if (glyph == nullptr) return {};
    lettering.push_back({glyph, {pen, 0}});
    pen += glyph->advance + tracking;
  }
  return lettering;
}

Pose choose_pose(const Conditions& conditions, double stroke, double severity, Random& random) {
  const float height = random.log_uniform(conditions.min_height, conditions.max_height);
  const float skew = random.normal(conditions.skew_degrees * (0.5 + severity)) * kRadiansPerDegree;
  const cv::Matx22f turn(std::cos(skew), -std::sin(skew), std::sin(skew), std::cos(skew));
  const float stretch = std::exp(random.normal(conditions.stretch * (0.6 + 0.8 * severity)));
  // Stretches x and shifts it in proportion to y, leaving y alone, so heights stay as drawn until
  // the turn.
  const cv::Matx22f slant(stretch, random.normal(conditions.shear * (0.5 + severity)), 0, 1);
  // Negative weights thin the strokes. The cap keeps bold faces from gaining too much: at severity
  // 1 a side grows by at most 0.13 * 0.37, about 0.048 units.
  const float weight =
      std::min(stroke, 0.13) * random.uniform(-0.1 - 0.15 * severity, 0.12 + 0.25 * severity);
  // The product applies from the right: slant in units, then the turn, then the scale to pixels.
  return {turn * slant * height, height, weight,
          static_cast<float>(conditions.wobble * (0.5 + severity))};
}

// Works backwards from pixels: each pixel centre is mapped into units, displaced by the waves of
// its row and column, and measured against the glyphs there. Bending the sample point rather than
// the outline leaves the glyphs untouched.
cv::Mat draw_coverage(const Lettering& lettering, const Pose& pose, cv::Rect2f window,
                      Random& random) {
  cv::Mat coverage(cvCeil(window.height), cvCeil(window.width), CV_32F);
  const cv::Matx22f to_units = pose.matrix.inv();
  const std::vector<float> row_sway = make_wave(coverage.rows, pose, random);
  const std::vector<float> row_lift = make_wave(coverage.rows, pose, random);
  const std::vector<float> column_sway = make_wave(coverage.cols, pose, random);
  const std::vector<float> column_lift = make_wave(coverage.cols, pose, random);
  for (int y = 0; y < coverage.rows; ++y) {
    float* row = coverage.ptr<float>(y);
    for (int x = 0; x < coverage.cols; ++x) {
      const cv::Point2f point =
          to_units * cv::Point2f(window.x + x + 0.5f, window.y + y + 0.5f) +
          cv::Point2f(row_sway[y] + column_sway[x], row_lift[y] + column_lift[x]);
      float depth = -1;
      for (const PlacedGlyph& placed : lettering) {
        // The greatest depth wins, which joins overlapping glyphs instead of adding their ink
        // twice.
        depth = std::max(depth, placed.glyph->depth_at(point - placed.origin));
      }
      // An outline through the pixel centre gives 0.5, and half a pixel further in gives full ink.
      // At height 20 and weight 0, a depth of 0.01 units gives 0.5 + 0.2 = 0.7.
      row[x] = std::clamp(0.5f + (depth + pose.weight) * pose.height, 0.0f, 1.0f);
    }
  }
  return coverage;
}

// The five fields are built once from a fixed seed, and `random` picks just the position of the
// patch. The result is a view into a shared field: writing to it would change the noise of later
// prints. Both sides must stay below the field's 768.
cv::Mat noise_patch(cv::Size size, int coarseness, Random& random) {
  constexpr int kFieldSide = 768;
  static const std::vector<cv::Mat> fields = [] {
    std::vector<cv::Mat> made;
    cv::RNG seed(1);
    for (double grain : {0.3, 0.8, 1.6, 3.2, 6.4}) {
      cv::Mat field(kFieldSide, kFieldSide, CV_32F);
      seed.fill(field, cv::RNG::NORMAL, 0, 1);
      cv::GaussianBlur(field, field, {}, grain);
      // Blurring shrinks the deviation. The norm is about 768 times the deviation, so this factor
      // brings it back to 1.
      made.push_back(field * (kFieldSide / cv::norm(field)));
    }
    return made;
  }();
  const int x = random.below(kFieldSide - size.width);
  const int y = random.below(kFieldSide - size.height);
  return fields[coarseness](cv::Rect({x, y}, size));
}

std::optional<Print> print_lettering(const Lettering& lettering, const Conditions& conditions,
                                     Studio& studio) {
  if (lettering.empty()) return std::nullopt;
  Random& random = studio.random;
  const double severity = random.uniform(0, studio.harshness);
  Conditions sized = conditions;
  // Gentler studios start from larger lettering: the default 11 pixels stay 11 at harshness 1 and
  // become 15.4 at 0.6.
  sized.min_height *= 2 - studio.harshness;
  const Pose pose = choose_pose(sized, lettering[0].glyph->stroke, severity, random);
  const cv::Size2d blur = choose_blur(pose, severity, random);
  const cv::Rect2f bounds = pixel_bounds(lettering, pose);
  const float margin = 1.5 + 0.1 * pose.height + std::max(blur.width, blur.height);
  // The fraction of a pixel varies how the outlines fall on the pixel grid.
  const cv::Point2f corner(margin + random.uniform(0, 1), margin + random.uniform(0, 1));
  cv::Mat picture = draw_coverage(
      lettering, pose, {bounds.tl() - corner, bounds.br() + cv::Point2f(margin, margin)}, random);
  // Measured before any wear, as the reference for is_legible.
  const double ink_area = cv::sum(picture)[0];
  cv::Mat vicinity;
  // Marks where the glyphs were printed, with a small rim. It has to be taken before wear_paper,
  // so that stray lines and dirt further off affect neither the peak nor the box.
  cv::dilate(picture > 0.2, vicinity, {}, {-1, -1}, 1 + (pose.height > 24));

  wear_paper(picture, pose, severity, random);
  // Reaches two deviations to each side and is odd, as OpenCV requires: a blur of 0.8 gives 2 * 2
  // + 1 = 5.
  const cv::Size kernel(2 * cvCeil(2 * blur.width) + 1, 2 * cvCeil(2 * blur.height) + 1);
  cv::GaussianBlur(picture, picture, kernel, blur.width, blur.height);
  double peak = 0;
  // Blur lowers thin strokes well below 1, so noise and threshold are set relative to the darkest
  // value left near the glyphs.
  cv::minMaxLoc(picture, nullptr, &peak, nullptr, nullptr, vicinity);
  const double noise = peak * random.uniform(0, 0.03 + 0.11 * severity);
  cv::scaleAdd(noise_patch(picture.size(), random.below(3), random), noise, picture, picture);

  // Coarse pictures are often enlarged before they are binarised.
  const double zoom = pose.height < 22 && random.chance(0.35) ? random.uniform(1.3, 2.6) : 1;
  if (zoom > 1) {
    cv::resize(picture, picture, {}, zoom, zoom, cv::INTER_LINEAR);
    // Nearest-neighbour keeps the mask at 0 or 255, and taking the picture's size lets the two be
    // combined below.
    cv::resize(vicinity, vicinity, picture.size(), 0, 0, cv::INTER_NEAREST);
  }
  // A low threshold thickens strokes and a high one starves them. With peak 0.8 and severity 0.6
  // it lies between 0.8 * 0.298 and 0.8 * 0.642, about 0.24 to 0.51.
  Print print{picture > std::min(peak, 1.0) * random.around(0.47, 0.07 + 0.17 * severity)};
  if (pose.height * zoom > 20 && random.chance(conditions.dilation)) {
    cv::dilate(print.ink, print.ink, {});
    // The mask grows with the ink, or the box would cut off the rim just added.
    cv::dilate(vicinity, vicinity, {});
  }
  print.box = cv::boundingRect(print.ink & vicinity);
  // Tests the tight box, so this must come before loosening or an intruder. Enlargement scales
  // lengths by zoom but ink by its square.
  if (print.box.empty() ||
      !is_legible(print, bounds.size() * static_cast<float>(zoom), ink_area * zoom * zoom)) {
    return std::nullopt;
  }
  // Severity averages half the harshness, so at harshness 1 the doubled product averages to the
  // stated chance. An intruder is tried just when the box was not loosened.
  if (random.chance(2 * severity * conditions.loose_box)) {
    print.box = loosen(print.box, print.ink.size(), random);
  } else if (random.chance(2 * severity * conditions.intruder)) {
    add_intruder(print, random);
  }
  return print;
}

// Chooses in one pass, without storing candidates: each one replaces the current choice with
// probability area / total so far. Areas 30 and then 10 end up chosen with 3/4 and 1/4. Label 0 is
// the background and doubles as "none found".
std::optional<Print> pick_component(const cv::Mat& ink, Random& random) {
  constexpr int kLeastSide = 7;
  cv::Mat labels, stats, centres;
  const int count = cv::connectedComponentsWithStats(ink, labels, stats, centres, 8, CV_16U);
  int chosen = 0;
  double total = 0;
  for (int label = 1; label < count; ++label) {
    const int* stat = stats.ptr<int>(label);
    if (std::max(stat[cv::CC_STAT_WIDTH], stat[cv::CC_STAT_HEIGHT]) < kLeastSide) continue;
    total += stat[cv::CC_STAT_AREA];
    if (random.uniform(0, total) <= stat[cv::CC_STAT_AREA]) chosen = label;
  }
  if (chosen == 0) return std::nullopt;
  const int* stat = stats.ptr<int>(chosen);
  // The mask drops other components that reach into the box; the first four statistics are left,
  // top, width and height.
  return Print{labels == chosen, {stat[0], stat[1], stat[2], stat[3]}};
}

// A real turn crops to the box, while a multiple of four returns the print whole, sharing its
// pixels. Turns must not be negative.
Print turn_print(const Print& print, int quarter_turns) {
  if (quarter_turns % 4 == 0) return print;
  Print turned;
  // OpenCV's codes 0, 1 and 2 mean 90 degrees clockwise, 180, and 90 counterclockwise, hence one
  // less than the turns.
  cv::rotate(print.view(), turned.ink, quarter_turns % 4 - 1);
  turned.box = {{}, turned.ink.size()};
  return turned;
}

eqpx::CharGrid sample_print(const Print& print, Random& random) {
  // Ink is 255 in a print but black is 0 in the gray image, so the view is inverted.
  cv::Mat paper = ~print.view();
  eqpx::Image gray = eqpx::make_image({paper.cols, paper.rows});
  eqpx::Image bitonal = eqpx::make_image(gray.format().as_bitonal(), eqpx::kWhite);
  for (int y = 0; y < paper.rows; ++y) {
    std::copy_n(paper.ptr(y), paper.cols, gray.row(y));
    for (int x = 0; x < paper.cols; ++x) eqpx::set_pixel(bitonal.row(y), x, gray.row(y)[x]);
  }
  // Both images hold the same black and white pixels; the gray one merely has the deeper format.
  const eqpx::ImageView source = random.chance(0.35) ? gray : bitonal;
  return eqpx::sample_char_candidate(source, bitonal, bitonal.bounds(), 128);
}

}  // namespace train

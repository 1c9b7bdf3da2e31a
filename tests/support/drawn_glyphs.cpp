/*
 * Draws code-line and embossed characters from outlines and strokes held in tables, and shades ink
 * as raised relief. A glyph is looked up, its grid points are shifted by GridJitter and scaled to
 * pixels, and it is drawn large on a black sheet, then reduced to the wanted height. The line
 * functions hand their glyph function to set_line, which places the results at a fixed pitch. Ink
 * is bright on black throughout, so the images serve as masks.
 */
#include "tests/support/drawn_glyphs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace test_support {
namespace {

using Path = std::vector<cv::Point2d>;

// Shapes are drawn this many pixels to the design unit, then reduced.
constexpr int kFineness = 20;

// Moves the lines of the design grid a little, so that parts that meet still meet.
class GridJitter {
 public:
  // The generator is seeded from the variation alone, so a given variation distorts a character
  // the same way each time. Variation 0 leaves the offsets at zero and gives the design itself.
  GridJitter(unsigned variation, double reach) {
    cv::RNG random(variation * 2654435761ULL + 1);
    for (cv::Point2d& offset : offsets_) {
      if (variation != 0) offset = {random.uniform(-reach, reach), random.uniform(-reach, reach)};
    }
  }

  cv::Point to_pixels(cv::Point2d point, double margin) const {
    point += cv::Point2d(offsets_[cvRound(point.x)].x, offsets_[cvRound(point.y)].y);
    return {cvRound((point.x + margin) * kFineness), cvRound((point.y + margin) * kFineness)};
  }

 private:
  // Element i holds the shift of vertical line i in x and of horizontal line i in y. Rounded
  // coordinates must lie in 0 to 17; the tables reach 14.
  cv::Point2d offsets_[18] = {};
};

cv::Mat blank_sheet(cv::Size2d units, double margin) {
  return cv::Mat::zeros(cvRound((units.height + 2 * margin) * kFineness),
                        cvRound((units.width + 2 * margin) * kFineness), CV_8UC1);
}

cv::Mat reduce_to_height(const cv::Mat& fine, int height) {
  cv::Mat glyph;
  // Keeps the proportions: a sheet of 140 by 180 reduced to height 35 becomes 27 wide. The floor
  // of 1 matters for tiny heights, as resize rejects an empty size.
  const int width = std::max(1, cvRound(static_cast<double>(height) * fine.cols / fine.rows));
  cv::resize(fine, glyph, {width, height}, 0, 0, cv::INTER_AREA);
  return glyph;
}

// Sets `text` at a fixed pitch, each glyph centred in its cell.
cv::Mat set_line(std::string_view text, int height, double pitch,
                 cv::Mat (*draw)(char, int, unsigned), unsigned variation) {
  // Rounded up so that the last cell fits; empty text still gives an image one pixel wide.
  const int width = std::max(1, static_cast<int>(std::ceil(pitch * text.size())));
  cv::Mat line = cv::Mat::zeros(height, width, CV_8UC1);
  for (size_t i = 0; i < text.size(); ++i) {
    const cv::Mat glyph = draw(text[i], height, variation);
    // May be negative when a glyph is wider than its cell: with a pitch of 20 and a glyph 28 wide
    // the first corner is 10 - 14 = -4.
    const cv::Point corner(cvRound((i + 0.5) * pitch - glyph.cols / 2.0), 0);
    // Cuts off what falls outside the line. Subtracting the corner below turns the remaining area
    // back into the glyph's own coordinates.
    const cv::Rect place = cv::Rect(corner, glyph.size()) & cv::Rect(0, 0, width, height);
    cv::Mat cell = line(place);
    // The brighter pixel wins, so where wide neighbours overlap, the dark surround of one does not
    // erase the ink of the other.
    cv::max(cell, glyph(place - corner), cell);
  }
  return line;
}

Path block(double left, double top, double right, double bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// E-13B is designed on a grid of 7 x 9 squares of 0.013 inch. Its corners are rounded afterwards.
const std::map<char, std::vector<Path>>& code_line_shapes() {
  static const std::map<char, std::vector<Path>> shapes = {
      {'0',
       {{{1, 0},
         {6, 0},
         {6.7, .3},
         {7, 1.1},
         {7, 2},
         {6, 2},
         {5.8, 1.3},
         {5.1, 1},
         {1.9, 1},
         {1.2, 1.3},
         {1, 2},
         {0, 2},
         {0, 1.1},
         {.3, .3}},
        {{1, 9},
         {6, 9},
         {6.7, 8.7},
         {7, 7.9},
         {7, 7},
         {6, 7},
         {5.8, 7.7},
         {5.1, 8},
         {1.9, 8},
         {1.2, 7.7},
         {1, 7},
         {0, 7},
         {0, 7.9},
         {.3, 8.7}},
        block(0, 2, 1, 7),
        block(6, 2, 7, 7)}},
      {'1', {block(3, 0, 5, 1.4), block(4, 0, 5, 5), block(3, 5, 7, 9)}},
      {'2',
       {block(3, 0, 7, 1), block(6, 0, 7, 5), block(3, 4, 7, 5), block(3, 4, 4, 9),
        block(3, 8, 7, 9)}},
      {'3',
       {block(2, 0, 6, 1), block(5, 0, 6, 5), block(2, 4, 6, 5), block(5, 4.4, 7, 9),
        block(2, 8, 7, 9)}},
      {'4', {block(1, 0, 3, 7), block(1, 6, 7, 7), block(5, 5, 7, 9)}},
      {'5',
       {block(2, 0, 7, 1), block(2, 0, 3, 5), block(2, 4, 7, 5), block(6, 4, 7, 9),
        block(2, 8, 7, 9)}},
      {'6',
       {block(1, 0, 5, 1), block(4, 0, 5, 2.4), block(1, 0, 2, 9), block(1, 5, 7, 6),
        block(6, 5, 7, 9), block(1, 8, 7, 9)}},
      {'7',
       {block(2, 0, 7, 1),
        block(2, 0, 3, 3),
        {{6, 0}, {7, 0}, {7, 3.9}, {5, 4.8}, {5, 9}, {4, 9}, {4, 4.1}, {6, 3.2}}}},
      {'8',
       {block(1, 0, 6, 1), block(1, 0, 2, 5), block(5, 0, 6, 5), block(1, 4, 6, 5),
        block(0, 4.4, 2, 9), block(5, 4.4, 7, 9), block(0, 8, 7, 9)}},
      {'9',
       {block(1, 0, 7, 1), block(1, 0, 2, 5), block(1, 4, 7, 5), block(6, 0, 7, 5),
        block(5, 4, 7, 9)}},
      {'C', {block(0, 1.5, 2, 7.5), block(4, 0, 7, 3), block(4, 6, 7, 9)}},
      {'P', {block(0, 1.5, 1, 7.5), block(2, 1.5, 3, 7.5), block(4, .5, 7, 4.5)}},
      {'-', {block(0, 2.5, 2, 6.5), block(3, 2.5, 5, 6.5), block(6, 2.5, 7, 6.5)}},
      {'/', {block(0, 5, 2, 9), block(3, 2.5, 4, 6.5), block(5, 0, 7, 4)}},
  };
  return shapes;
}

// The strokes' centre lines, on a grid of 8 x 14 units.
const std::map<char, std::vector<Path>>& embossed_strokes() {
  // These paths are drawn open, so a closed shape such as the 0 has to repeat its first point at
  // the end. The tables leave out the stroke's width, which reaches half a stroke beyond these
  // coordinates.
  static const std::map<char, std::vector<Path>> strokes = {
      {'0',
       {{{2, 0},
         {6, 0},
         {7.4, .7},
         {8, 2},
         {8, 12},
         {7.4, 13.3},
         {6, 14},
         {2, 14},
         {.6, 13.3},
         {0, 12},
         {0, 2},
         {.6, .7},
         {2, 0}}}},
      {'1', {{{0, 0}, {4, 0}, {4, 14}}, {{0, 14}, {8, 14}}}},
      {'2',
       {{{0, 0},
         {6, 0},
         {7.4, .6},
         {8, 2},
         {8, 5},
         {7.4, 6.4},
         {6, 7},
         {2, 7},
         {.6, 7.7},
         {0, 9},
         {0, 14},
         {8, 14}}}},
      {'3',
       {{{0, 0},
         {6, 0},
         {7.4, .6},
         {8, 2},
         {8, 5},
         {6, 7},
         {8, 9},
         {8, 12},
         {7.4, 13.4},
         {6, 14},
         {0, 14}},
        {{3, 7}, {6, 7}}}},
      {'4', {{{0, 0}, {0, 10}, {8, 10}}, {{6, 3}, {6, 14}}}},
      {'5',
       {{{8, 0},
         {1, 0},
         {1, 6},
         {6, 6},
         {7.4, 6.7},
         {8, 8},
         {8, 12},
         {7.4, 13.4},
         {6, 14},
         {2, 14},
         {0, 13}}}},
      {'6', {{{2, 0}, {0, 0}, {0, 14}, {8, 14}, {8, 8}, {0, 8}}}},
      {'7', {{{0, 2}, {0, 0}, {8, 0}, {8, 4}, {4, 8}, {4, 14}}}},
      {'8',
       {{{1.4, 6}, {1.4, 0}, {6.6, 0}, {6.6, 6}},
        {{1, 6}, {7, 6}, {8, 7.4}, {8, 13}, {7, 14}, {1, 14}, {0, 13}, {0, 7.4}, {1, 6}}}},
      {'9', {{{6, 14}, {8, 14}, {8, 0}, {0, 0}, {0, 6}, {8, 6}}}},
      {'/', {{{7, 0}, {1, 14}}}},
  };
  return strokes;
}

std::vector<cv::Point> to_pixels(const Path& path, const GridJitter& jitter, double margin) {
  std::vector<cv::Point> pixels;
  for (cv::Point2d point : path) pixels.push_back(jitter.to_pixels(point, margin));
  return pixels;
}

}  // namespace

cv::Mat draw_code_line_glyph(char character, int height, unsigned variation) {
  constexpr double kMargin = 1;
  constexpr double kCornerBlur = 0.28;  // Rounds corners and fillets to half a square.
  const cv::Size2d cell(7, 9);
  cv::Mat sheet = blank_sheet(cell, kMargin);
  // A character without a shape, such as a space, leaves the sheet black, so it still takes up its
  // cell in a line.
  if (const auto shape = code_line_shapes().find(character); shape != code_line_shapes().end()) {
    const GridJitter jitter(variation, 0.17);
    for (const Path& outline : shape->second) {
      // One call for each outline: filled together in a single call, overlapping blocks would
      // cancel by the even-odd rule and leave holes.
      cv::fillPoly(sheet, std::vector<std::vector<cv::Point>>{to_pixels(outline, jitter, kMargin)},
                   255);
    }
  }
  // A sigma of 0.28 * 20 = 5.6 pixels; with an empty kernel size OpenCV works out the kernel from
  // it.
  cv::GaussianBlur(sheet, sheet, {}, kCornerBlur * kFineness);
  // Near a straight edge the blur passes half of 255 close to the old edge, so the edge hardly
  // moves. At an outer corner only about a quarter is left, which falls below 135 and cuts the tip
  // off; inner corners fill in likewise.
  const cv::Mat rounded = sheet > 135;
  // Takes the margin off again, so the 7 by 9 cell fills the height exactly. The corner at one
  // unit relies on kMargin being 1, and parts that jitter pushes past the cell are cut.
  return reduce_to_height(rounded(cv::Rect(kFineness, kFineness, 7 * kFineness, 9 * kFineness)),
                          height);
}

cv::Mat draw_code_line(std::string_view text, double dpi, unsigned variation) {
  return set_line(text, std::max(1, cvRound(kCodeLineHeightInches * dpi)),
                  kCodeLinePitchInches * dpi, draw_code_line_glyph, variation);
}

cv::Mat draw_embossed_glyph(char character, int height, unsigned variation) {
  // Holds the half stroke of 1 unit that reaches past the centre lines, with 0.1 to spare; a
  // jitter of up to 0.45 can still push ink over the edge.
  constexpr double kMargin = 1.1;
  constexpr double kStrokeWidth = 2;
  cv::Mat sheet = blank_sheet({8, 14}, kMargin);
  if (const auto shape = embossed_strokes().find(character); shape != embossed_strokes().end()) {
    const GridJitter jitter(variation, 0.45);
    for (const Path& stroke : shape->second) {
      cv::polylines(sheet, to_pixels(stroke, jitter, kMargin), false, 255,
                    cvRound(kStrokeWidth * kFineness));
    }
  }
  // The margin is kept here, unlike in the code-line glyph: the full 16.2 units are scaled to
  // `height`, so unshifted strokes cover 16 of them.
  return reduce_to_height(sheet, height);
}

cv::Mat draw_embossed_line(std::string_view text, int height, double pitch, unsigned variation) {
  return set_line(text, height, pitch, draw_embossed_glyph, variation);
}

// Treats the ink as a height map, blurs its edges into slopes and lights them from one side. The
// result is a signed float image: slopes facing the light come out positive, those facing away
// negative, and flat ground zero.
cv::Mat shade_relief(const cv::Mat& ink, const Relief& relief) {
  cv::Mat surface, slope_x, slope_y;
  ink.convertTo(surface, CV_32F, 1.0 / 255);
  // The bevel is the blur's sigma and must be above zero, since the kernel size is derived from
  // it.
  cv::GaussianBlur(surface, surface, {}, relief.bevel);
  // Scaled so that the steepest slope of a wide stroke is 1.
  const double slope_scale = relief.bevel * std::sqrt(2 * std::numbers::pi) / 8;
  cv::Sobel(surface, slope_x, CV_32F, 1, 0, 3, slope_scale);
  cv::Sobel(surface, slope_y, CV_32F, 0, 1, 3, slope_scale);
  const double light = relief.light_degrees * std::numbers::pi / 180;
  // At 0 degrees a right-hand edge, where the height falls with x, comes out bright, and at 90
  // degrees an upper edge does, so the angle runs counter-clockwise from the right. The tipping
  // term grows with the square of the height: full on the plateau, a quarter halfway up a slope.
  return relief.shading * (std::sin(light) * slope_y - std::cos(light) * slope_x) +
         relief.tipping * surface.mul(surface);
}

}  // namespace test_support

// Prints glyphs and photographs them: from shapes to worn 1-bit pictures, and on to network grids.
#pragma once

#include <optional>
#include <vector>

#include "engine/text/network/char_sampler.h"
#include "tools/train/render/font_library.h"

namespace train {

// Where examples are made.
struct Studio {
  const FontLibrary& fonts;
  Random random;
  double harshness = 1;  // 1 reaches the worst legible photograph; 0.35 a fair scan.
};

struct PlacedGlyph {
  const Glyph* glyph;
  cv::Point2f origin{};
};
using Lettering = std::vector<PlacedGlyph>;

// `text` in a row, `tracking` units apart beyond the advances; empty if the face lacks any of it.
Lettering set_text(Face& face, std::u32string_view text, double tracking = 0);

// The range of conditions in which a kind of character is met.
struct Conditions {
  double min_height = 11;  // Pixels to the unit.
  double max_height = 48;
  double skew_degrees = 1.5;  // Standard deviations.
  double shear = 0.025;
  double stretch = 0.06;
  double wobble = 0.012;    // Units by which outlines wander.
  double loose_box = 0.08;  // The chance that a box misses the ink's edges.
  double intruder = 0;      // The chance that it takes in a speck or the edge of a neighbour.
  double dilation = 0;      // The chance of a 3 x 3 dilation.
};

// From units to pixels.
struct Pose {
  cv::Matx22f matrix;
  float height;  // Pixels to the unit.
  float weight;  // Units added to each side of a stroke.
  float wobble;
};

Pose choose_pose(const Conditions& conditions, double stroke, double severity, Random& random);

// The ink coverage (CV_32FC1, 0..1) of the pixels `window`, the lettering's origin being at 0.
cv::Mat draw_coverage(const Lettering& lettering, const Pose& pose, cv::Rect2f window,
                      Random& random);

// Gaussian noise (CV_32FC1) of deviation 1, in grains about 2 to the power `coarseness` pixels
// wide. Coarseness is 0 to 4; the size at most 256.
cv::Mat noise_patch(cv::Size size, int coarseness, Random& random);

// A 1-bit picture and the box in it that a reader would ask about.
struct Print {
  cv::Mat ink;  // 255 is black.
  cv::Rect box;

  cv::Mat view() const { return ink(box); }
  double fill() const { return static_cast<double>(cv::countNonZero(view())) / box.area(); }
};

// Nothing if the lettering is empty or came out illegible.
std::optional<Print> print_lettering(const Lettering& lettering, const Conditions& conditions,
                                     Studio& studio);

// One connected component alone, the larger ones being likelier; nothing if all are tiny.
std::optional<Print> pick_component(const cv::Mat& ink, Random& random);

// Turned clockwise.
Print turn_print(const Print& print, int quarter_turns);

// Through the engine's sampler. Small prints are sometimes enlarged first, as the finders do.
eqpx::CharGrid sample_print(const Print& print, Random& random);

}  // namespace train

// Characters that no open font has, drawn from their standard shapes: the E-13B code line of
// cheques and the digits embossed on payment cards. The network trainer draws from here too.
//
// Results are CV_8UC1 ink coverage: 255 ink, 0 ground, edges antialiased.
#pragma once

#include <opencv2/core.hpp>
#include <string_view>

namespace test_support {

// Digits, then the transit, on-us, dash and amount symbols.
inline constexpr std::string_view kCodeLineCharacters = "0123456789CP-/";
inline constexpr double kCodeLineHeightInches = 0.117;
inline constexpr double kCodeLinePitchInches = 0.125;

inline constexpr std::string_view kEmbossedCharacters = "0123456789/";
inline constexpr double kEmbossedHeightInches = 0.17;
inline constexpr double kEmbossedPitchInches = 1.0 / 7;

// One character in a cell `height` pixels high and 7/9 of that wide, against the cell's right
// edge. A `variation` other than 0 seeds small departures from the standard shape: the networks
// learn from variations below kDrawnTrainingVariations and are measured on the next as many, so
// tests that would see unseen shapes take kFirstUnseenVariation or above. Any other character
// gives an empty cell.
cv::Mat draw_code_line_glyph(char character, int height, unsigned variation = 0);

inline constexpr unsigned kDrawnTrainingVariations = 60;
inline constexpr unsigned kFirstUnseenVariation = 1000;

// `text` at the standard size and pitch for `dpi`, without a margin.
cv::Mat draw_code_line(std::string_view text, double dpi, unsigned variation = 0);

// One character filling a cell `height` pixels high and 0.63 of that wide.
cv::Mat draw_embossed_glyph(char character, int height, unsigned variation = 0);

// `text` with characters `height` pixels high, centred in cells of `pitch` pixels.
cv::Mat draw_embossed_line(std::string_view text, int height, double pitch, unsigned variation = 0);

// How raised characters look in a photograph. Levels are gray values.
struct Relief {
  double bevel = 1.5;          // Pixels over which a stroke rises.
  double light_degrees = 120;  // Where the light comes from, anticlockwise from the right.
  double shading = 60;         // Brightening of a slope that faces the light.
  double tipping = 90;         // Foil on the strokes' tops: above 0 lighter, below 0 darker.
};

// What `ink`, raised, adds to the card's gray level (CV_32FC1).
cv::Mat shade_relief(const cv::Mat& ink, const Relief& relief);

}  // namespace test_support

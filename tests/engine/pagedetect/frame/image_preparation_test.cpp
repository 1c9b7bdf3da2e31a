/*
 * Checks how configured_background turns a dark and a bright level into a scanner background,
 * which counts as black while the bright level is below 128 in every channel.
 */
#include "engine/pagedetect/frame/image_preparation.h"

#include <gtest/gtest.h>

namespace eqpx::pagedetect {
namespace {

TEST(ConfiguredBackground, IsBlackOnlyWhileEveryBrightThresholdIsBelowMidGrey) {
  const struct {
    Rgb bright;
    bool black;
  } cases[] = {
      {Rgb::gray(127), true},
      {Rgb::gray(128), false},
      {{127, 128, 127}, false},
  };
  for (const auto& c : cases) {
    const scanner_background_record background =
        configured_background({.dark = Rgb::gray(10), .bright = c.bright}, 8);
    EXPECT_EQ(background.is_black, c.black) << int{c.bright.green};
    // The midpoint is rounded down: (10 + 127) / 2 gives 68.
    EXPECT_EQ(background.median.red, (10 + c.bright.red) / 2);
  }
}

}  // namespace
}  // namespace eqpx::pagedetect

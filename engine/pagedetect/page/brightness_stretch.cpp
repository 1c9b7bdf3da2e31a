/*
 * Measures ink and paper levels inside the page and, where they lie far enough apart, applies one
 * linear tone table to the whole image.
 */
#include "engine/pagedetect/page/brightness_stretch.h"

#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/tone/curves.h"

namespace eqpx::pagedetect {

void stretch_page_brightness(MutableImageView image, tetragon_type page) {
  constexpr double kInsetPixels = 50;
  constexpr int kSampleStep = 8;
  constexpr double kInkPercent = 1;
  constexpr double kPaperPercent = 3;
  constexpr int kMinContrast = 129;

  inset_tetragon(page, kInsetPixels);
  const ColorLevels levels =
      color_histograms_in_tetragon(image, page, kSampleStep, kInkPercent, kPaperPercent);
  if (!levels.low || !levels.high || *levels.high - *levels.low < kMinContrast) return;

  // A gap of at least 128 keeps the gain below 2. Levels 40 and 210 give a new paper of 232 and a
  // gain of 1.5, so 100 becomes 67 and 40 becomes 0.
  const int ink = std::min<int>(*levels.low, 64);
  const int paper = std::max<int>(*levels.high, 192);
  const int new_paper = (paper + kWhite) / 2;
  const double gain = 255.0 / (paper - ink);
  ToneTable table;
  for (int level = 0; level < count_of(table); ++level) {
    table[level] = clamp_to_byte(truncate(new_paper - (paper - level) * gain));
  }
  apply_tone_table(image, table, image.bounds());
}

}  // namespace eqpx::pagedetect

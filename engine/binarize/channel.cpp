/*
 * Sorts the pixels of one gray channel into flat ones and the bright and dark sides of edges. The
 * gray is darkened and blurred as the settings ask, then an edge level is measured from it unless
 * one was given, and local contrast thresholding fills the strokes and marks. With advanced
 * clarity the level may change, and the thresholding is then repeated. The steps share one
 * ChannelEdges, whose views and contrast are read again once the channel is done.
 */
#include "engine/binarize/channel.h"

#include <numeric>

#include "engine/binarize/contrast.h"
#include "engine/binarize/refinement.h"
#include "engine/core/bits.h"
#include "engine/imaging/filter/smooth.h"
#include "engine/imaging/tone/curves.h"
#include "engine/imaging/tone/local_contrast.h"

namespace eqpx::binarization {
namespace {

constexpr int kLevelsBelowPeak = 5;

// The level at which the paper is clipped: far more pixels have it than the few just below.
std::optional<uint8_t> find_saturated_level(ImageView gray, const PageArea& area,
                                            const binarize_settings_type& settings) {
  const GrayHistogram histogram = gray_histogram_in_tetragon(gray, area.outline, settings.step,
                                                             area.picture_mask, area.scanner_mask);
  // Keeps the sum below from starting before the first level. An empty histogram ends here as
  // well.
  if (histogram.highest.value_or(0) <= kLevelsBelowPeak) return std::nullopt;
  const auto peak = histogram.counts.begin() + *histogram.highest;
  const int64_t below = std::accumulate(peak - kLevelsBelowPeak, peak, int64_t{0});
  // With a coefficient of 200 and 100 pixels in the five levels below, the peak must hold more
  // than 200 pixels.
  return below * settings.oversaturation_coe / 100 < *peak ? histogram.highest : std::nullopt;
}

Status prepare_gray(const Channel& channel, const PageArea& area,
                    const binarize_settings_type& settings, ChannelEdges& edges) {
  edges.sharp = channel.gray;
  if (channel.darken_oversaturated) {
    if (const auto level = find_saturated_level(channel.gray, area, settings)) {
      // `sharp` is a view, so the copy needs an owner in `edges`; the caller's pixels stay as they
      // were.
      edges.sharp = edges.darkened = image_create_copy(channel.gray);
      stretch_tone_to_brightest(edges.darkened, *level);
    }
  }
  edges.smooth = edges.sharp;
  if (!settings.smooth_image) return Status::kOk;
  edges.smooth = edges.blurred = make_image(channel.gray.format());
  return blur_3x3_binomial(edges.sharp, edges.blurred);
}

Status find_strokes(int sensitivity, const binarize_settings_type& settings, ChannelEdges& edges) {
  // Kept so that the small text step can threshold the sharp image at the same contrast.
  edges.contrast = edge_sum_threshold(sensitivity);
  return threshold_local_contrast(edges.smooth, {edges.contrast, 0, settings.edge_aggressiveness},
                                  edges.strokes, edges.marks);
}

// Changes bright edge marks that lie under black strokes. Flat pixels stay flat even there, and
// are left to the brightness threshold.
void mark_dark_sides(ImageView strokes, MutableImageView marks) {
  for (int y = 0; y < strokes.height(); ++y) {
    uint8_t* row = marks.row(y);
    for_each_black_span(strokes.row(y), 0, strokes.width(), [&](int first, int end) {
      std::replace(row + first, row + end, kBrightEdge, kDarkEdge);
    });
  }
}

}  // namespace

Status binarize_channel(const Channel& channel, const PageArea& area, BinarizerSettings& settings,
                        int& edge_level, ChannelEdges& edges) {
  const binarize_settings_type& own = settings.binarize;
  EQPX_TRY(prepare_gray(channel, area, own, edges));

  // Without advanced clarity, a given value is the sensitivity itself.
  const bool is_sensitivity = is_given(edge_level) && !own.do_adv_clarity;
  if (!is_given(edge_level)) {
    const Histogram differences = page_contrast_histogram(edges.smooth, area, own.step);
    edge_level = auto_contrast_from_histogram(differences, own, channel.limits);
  }
  edges.marks = make_image(channel.gray.format(), kFlat);
  edges.strokes = make_image(channel.gray.format().as_bitonal(), kWhite);
  EQPX_TRY(find_strokes(is_sensitivity ? edge_level : edge_sensitivity(edge_level), own, edges));

  if (own.do_adv_clarity) {
    const int first_level = edge_level;
    EQPX_TRY(raise_contrast_above_specks(edges.smooth, edges.strokes, area, settings, edge_level));
    if (edge_level != first_level) EQPX_TRY(find_strokes(edge_sensitivity(edge_level), own, edges));
  }
  // Has to wait for the final strokes, as they decide the side.
  mark_dark_sides(edges.strokes, edges.marks);
  return Status::kOk;
}

}  // namespace eqpx::binarization

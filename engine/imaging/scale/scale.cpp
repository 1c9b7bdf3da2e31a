/*
 * Scales by arbitrary factors, preferring the exact integer routines where the two factors are
 * equal and match one of them. scale_image first settles the new lengths, so that unchanged
 * directions are skipped, and otherwise resamples one direction after the other.
 * scale_image_to_size turns sizes into factors, passes 1-bit images through gray and trims what
 * scale_image returns.
 */
#include "engine/imaging/scale/scale.h"

#include <cmath>

#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/scale/scaled_image.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx {
namespace {

constexpr double kRatioTolerance = 0.000001;

struct FixedRatio {
  double factor;
  Status (*scale)(ImageView, Image&);
};

constexpr FixedRatio kFixedRatios[] = {{2.0 / 3, scale_image_2_3},
                                       {0.75, scale_image_3_4},
                                       {1.5, scale_image_3_2},
                                       {2, double_image},
                                       {3, triple_image}};

// Nothing if the factor has no routine of its own.
std::optional<Status> scale_by_fixed_ratio(ImageView source, double factor, Image& result) {
  // The tolerance is added before truncating because a reciprocal may fall just short: 0.33333334
  // gives 2.99999994, which must count as 3 and not 2.
  const int divisor = truncate(1 / factor + kRatioTolerance);
  if (factor < 1 && std::abs(1 / factor - divisor) < kRatioTolerance) {
    return reduce_image(source, divisor, result);
  }
  for (const FixedRatio& ratio : kFixedRatios) {
    if (std::abs(factor - ratio.factor) < kRatioTolerance) return ratio.scale(source, result);
  }
  return std::nullopt;
}

// Rounds up without lifting a whole product. 100 * 0.5 stays 50, and 101 * 0.5 = 50.5 becomes 51.
int scaled_length(int length, double factor) { return truncate(length * factor + 0.99999); }

}  // namespace

Status scale_image(ImageView source, double x_factor, double y_factor, Image& result) {
  // Put as a negation so that a factor that is not a number fails as well.
  if (!(x_factor > 0 && y_factor > 0)) return return_error(Status::kImageParam);
  const int width = scaled_length(source.width(), x_factor);
  const int height = scaled_length(source.height(), y_factor);
  const bool same_width = width == source.width();
  const bool same_height = height == source.height();
  if (same_width && same_height) return imaging::copy_into(source, result);
  if (same_height) return resample_by_area(source, Axis::kHorizontal, width, result);
  if (same_width) return resample_by_area(source, Axis::kVertical, height, result);
  if (x_factor == y_factor) {
    // A matching routine has the last word: if it fails, its status is returned and no resampling
    // is tried.
    if (const auto status = scale_by_fixed_ratio(source, x_factor, result)) return *status;
  }
  // Columns are shrunk first but stretched last, which keeps the image in between small.
  Image between;
  if (width < source.width()) {
    EQPX_TRY(resample_by_area(source, Axis::kHorizontal, width, between));
    return resample_by_area(between, Axis::kVertical, height, result);
  }
  EQPX_TRY(resample_by_area(source, Axis::kVertical, height, between));
  return resample_by_area(between, Axis::kHorizontal, width, result);
}

Status scale_image_to_size(ImageView source, ScaleTarget width, ScaleTarget height, Image& result) {
  if (!source.is_bitonal() && !source.is_gray() && !source.is_color()) {
    return return_error(Status::kImageParam);
  }
  if (source.channels() != 1 && source.channels() != 3 && source.channels() != 4) {
    return return_error(Status::kBadChannel);
  }
  // Refuses a width or height of 0 before the lengths serve as divisors below.
  EQPX_TRY(imaging::check_layout(source));
  // The two sides of each comparison are equal when both size and factor are given, or neither.
  if ((width.size > 0) == (width.factor > 0) || (height.size > 0) == (height.factor > 0)) {
    result = Image();
    return Status::kOk;
  }

  // A size is overshot by a pixel and then trimmed, so that rounding cannot leave it short.
  const auto factor = [](ScaleTarget target, int length) {
    // A target of 500 from a length of 1000 gives the factor 0.501, which yields 501 pixels before
    // the trim.
    return target.size > 0 ? (target.size + 1.0) / length : target.factor;
  };
  const auto limit = [](ScaleTarget target) { return target.size > 0 ? target.size : INT_MAX; };
  // scale_image cannot resize 1-bit pixels. An empty `gray` marks a source of another depth, which
  // also decides at the end whether to threshold the result back.
  const Image gray = source.is_bitonal() ? make_gray(source) : Image();
  EQPX_TRY(scale_image(gray.empty() ? source : gray, factor(width, source.width()),
                       factor(height, source.height()), result));
  imaging::trim_image(result, limit(width), limit(height));
  return gray.empty() ? Status::kOk : threshold_image_fixed(result, imaging::kMidGray, result);
}

}  // namespace eqpx

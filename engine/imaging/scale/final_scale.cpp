/*
 * Turns the target sides or resolution of a page into a factor for each direction and picks the
 * way to get there: a plain copy, sampling of whole rows and columns if the change is slight, or
 * the general scalers. scale_to_final_dpi turns the sides to match the page, settles the targets
 * that need no scaling and leaves the rest to a FinalScaler. That object keeps the factors it
 * used, which are read back once the scaling has succeeded. The sampling functions below serve it
 * and can also be called on their own.
 */
#include "engine/imaging/scale/final_scale.h"

#include <cmath>
#include <cstring>

#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/imaging/scale/box_fit.h"
#include "engine/imaging/scale/scale.h"
#include "engine/imaging/scale/scaled_image.h"

namespace eqpx {
namespace {

// Also keeps the divisor new_length - 1 in sampled_position well above zero.
constexpr int kMinSampledLength = 25;

// Maps the first position to the first and the last to the last, truncating in between. From 100
// to 50 rows, position 1 reads row 99 / 49 = 2 and position 49 reads row 99.
int sampled_position(int position, int old_length, int new_length) {
  return imaging::times_ratio(position, old_length - 1, new_length - 1);
}

struct Size {
  int width;
  int height;
};

// The stages of scale_to_final_dpi.
class FinalScaler {
 public:
  FinalScaler(ImageView source, double tolerance) : source_(source), tolerance_(tolerance) {}

  // Holds the factors used once to_dpi or to_sides has run, and 1 before that.
  const ScaleFactors& factors() const { return factors_; }

  Status to_dpi(int dpi, Image& result) {
    // The horizontal resolution is the divisor and alone decides the factor for both directions. A
    // page of 200 dpi brought to 300 gets 1.5.
    if (source_.x_dpi() <= 0) return return_error(Status::kBadDpi);
    const ImageFormat format = imaging::format_times(source_, dpi, source_.x_dpi());
    return in_proportion(1.0 * dpi / source_.x_dpi(), {format.width, format.height}, result);
  }

  // A side of 0 follows the other. Each factor aims a pixel too far, which is then trimmed.
  Status to_sides(Size target, Image& result) {
    // For a side of 0 the factor computed here has no meaning; in_proportion then overwrites both
    // with the factor of the given side. The divisions rely on the caller having refused an empty
    // source.
    factors_ = {(target.width + 1.0) / source_.width(), (target.height + 1.0) / source_.height()};
    if (target.height == 0) {
      // A page of 2000 x 3000 with a target width of 1000 gets the factor 1001 / 2000 = 0.5005 and
      // a sampled height of 1501.
      const Size sampled{target.width, truncate(source_.height() * factors_.x)};
      EQPX_TRY(in_proportion(factors_.x, sampled, result));
      // INT_MAX leaves the height that follows from the proportions untouched.
      imaging::trim_image(result, target.width, INT_MAX);
      return Status::kOk;
    }
    if (target.width == 0) {
      const Size sampled{truncate(source_.width() * factors_.y), target.height};
      EQPX_TRY(in_proportion(factors_.y, sampled, result));
      imaging::trim_image(result, INT_MAX, target.height);
      return Status::kOk;
    }
    return to_both_sides(target, result);
  }

 private:
  // The comparison is strict, so a tolerance of 0 makes no factor slight.
  bool slight(double factor) const { return std::abs(factor - 1) < tolerance_; }

  Status in_proportion(double factor, Size sampled, Image& result) {
    // Recorded before the method is chosen, so all three ways report the same factors. `sampled`
    // matters only to the sampling branch, since the box scaler derives its size from the factor.
    factors_ = {factor, factor};
    if (factor == 1) return imaging::copy_into(source_, result);
    if (slight(factor)) return resize_by_sampling(source_, sampled.width, sampled.height, result);
    return scale_image_into_box(source_, {.factor = static_cast<float>(factor)}, result);
  }

  Status to_both_sides(Size target, Image& result) const {
    if (slight(factors_.x) && slight(factors_.y)) {
      return resize_by_sampling(source_, target.width, target.height, result);
    }
    // At most one direction is slight from here on. It is sampled to its target first, and the
    // scaler below then works from that image. `sampled` stays empty if neither is slight or the
    // slight side already has its target length, and the source is used directly.
    Image sampled;
    if (slight(factors_.x) && target.width != source_.width()) {
      EQPX_TRY(sample_columns(source_, target.width, sampled));
    } else if (slight(factors_.y) && target.height != source_.height()) {
      EQPX_TRY(sample_rows(source_, target.height, sampled));
    }
    return scale_image_to_size(sampled.empty() ? source_ : sampled, {.size = target.width},
                               {.size = target.height}, result);
  }

  ImageView source_;
  double tolerance_;
  ScaleFactors factors_;
};

}  // namespace

Status scale_to_final_dpi(ImageView source, const final_scale_params& target, Image& result,
                          ScaleFactors& applied) {
  // The factors of 1 stand for the early returns and for a failure in the scaler.
  applied = {};
  if (source.empty()) return return_error(Status::kImageParam);
  Size sides{target.smaller_pixel_dim, target.larger_pixel_dim};
  // The smaller side starts as the width, which suits an upright or square page. For a page wider
  // than high, 600 x 800 becomes 800 x 600.
  if (source.height() < source.width()) std::swap(sides.width, sides.height);
  const bool no_sides = sides.width == 0 && sides.height == 0;
  if (no_sides && target.dpi == 0) return imaging::copy_into(source, result);
  if (sides.width < 0 || sides.height < 0 || (no_sides && target.dpi < 0)) {
    result = Image();
    return Status::kOk;
  }
  FinalScaler scaler(source, target.nearest_neighbor_scale_threshold);
  EQPX_TRY(no_sides ? scaler.to_dpi(target.dpi, result) : scaler.to_sides(sides, result));
  // Replaces the resolutions that came out of the scaling. A target of 0 or less leaves them
  // alone.
  if (target.dpi > 0) result.set_dpi(target.dpi, target.dpi);
  applied = scaler.factors();
  return Status::kOk;
}

Status resize_by_sampling(ImageView source, int width, int height, Image& result) {
  if (height == source.height()) {
    return width == source.width() ? imaging::copy_into(source, result)
                                   : sample_columns(source, width, result);
  }
  if (width == source.width()) return sample_rows(source, height, result);
  Image between;
  EQPX_TRY(sample_rows(source, height, between));
  return sample_columns(between, width, result);
}

Status sample_rows(ImageView source, int height, Image& result) {
  if (height < kMinSampledLength) return return_error(Status::kBadWidthHeight);
  Image sampled;
  // The rows take over the source's stride, so that each can be copied whole, padding included, at
  // any pixel depth.
  EQPX_TRY(
      image_create(sampled, source.format().sized(source.width(), height), {}, source.stride()));
  for (int y = 0; y < height; ++y) {
    std::memcpy(sampled.row(y), source.row(sampled_position(y, source.height(), height)),
                source.stride());
  }
  // The result is replaced last because the source may be a view of it, as in the call from
  // sample_columns.
  result = std::move(sampled);
  return Status::kOk;
}

Status sample_columns(ImageView source, int width, Image& result) {
  if (width < kMinSampledLength) return return_error(Status::kBadWidthHeight);
  if (width == source.width()) return imaging::copy_into(source, result);
  // Columns of 1-bit pixels cannot be copied as bytes. A quarter turn makes them rows, which
  // sample_rows copies whole, and the opposite turn restores the page.
  if (source.is_bitonal()) {
    Image turned;
    EQPX_TRY(rotate_image_cw90(source, turned));
    EQPX_TRY(sample_rows(turned, width, turned));
    return rotate_image_ccw90(turned, result);
  }
  const ImageFormat format = source.format().sized(width, source.height());
  return imaging::build_scaled(source, format, result, [&](MutableImageView image, auto channels) {
    // The source columns are the same for each row, so they are looked up once.
    Vector<int> columns(width);
    for (int x = 0; x < width; ++x) columns[x] = sampled_position(x, source.width(), width);
    for (int y = 0; y < format.height; ++y) {
      const uint8_t* in = source.row(y);
      uint8_t* out = image.row(y);
      for (const int x : columns) out = std::copy_n(in + x * channels, channels(), out);
    }
  });
}

}  // namespace eqpx

/*
 * Finds the page of an image by processing a reduced copy several times and keeping the corners
 * that score best. The copy gets a mirrored border first, so that a page close to the edge has
 * something around it. Each pair of threshold and background check then costs one preview call,
 * whose JSON report gives the corners to score. Scoring is done in pixels of the reduced copy, and
 * only the winner is converted to pixels of the image at the end.
 */
#include "engine/api/process/scaled_page.h"

#include <cmath>

#include "engine/api/process/process_page.h"
#include "engine/api/report/found_page.h"
#include "engine/core/text.h"
#include "engine/imaging/scale/fixed_ratio.h"
#include "numeric/distance.h"
#include "numeric/target_rectangle.h"

namespace eqpx {
namespace {

constexpr int kErrorThresholds[] = {24, 18, 36, 12, 48, 8};

// The search needs this many pixels of background, in the reduced image, around the page.
constexpr int kSearchMargin = 35;

// Finite, so a try with this score can still be kept as the first one, and a later valid try
// replaces it.
constexpr double kInvalidScore = 999999;

struct Reduction {
  int factor = 1;
  int band = 0;    // Pixels that are mirrored at a time.
  int border = 0;  // Pixels added on each side before reducing.
};

Reduction plan_reduction(ImageView image, eqpx_scaled_page_params_type params) {
  constexpr int kReducedPixels = 500;
  constexpr int kRequestedBands = 3;
  const bool automatic = params.reduction <= 0;
  const int wanted =
      automatic ? std::max(image.width(), image.height()) / kReducedPixels : params.reduction;
  if (wanted <= 1) return {};
  // reduce_with_border halves factors from 4 up, so they must be even: 5 becomes 6, and 7 or more
  // becomes 8.
  const int factor = wanted > 6 ? 8 : wanted == 5 ? 6 : wanted;
  const int band = params.border_unit > 0 ? params.border_unit : kSearchMargin;
  // For a longest side of 3300 the factor is 3300 / 500 = 6. With a band of 35, (35 * 6 - 1) / 35
  // = 5 bands give a border of 175 pixels, about 29 after the reduction.
  const int bands = automatic ? (kSearchMargin * factor - 1) / band : kRequestedBands;
  return {factor, band, truncate(1.0 * band * bands)};
}

// The position in the image that `position`, which may lie outside it, repeats.
int mirrored_position(int position, int length, int band) {
  if (position >= length) {
    // One reflection is enough, as it makes the position negative: `length` turns into -1, which
    // repeats 0, and so the result is length - 1.
    return length - 1 - mirrored_position(length - 1 - position, length, band);
  }
  if (position >= 0) return position;
  band = std::min(band, length);
  // With a band of 3, positions -1 to -6 repeat 0, 1, 2, 2, 1, 0, and then the pattern starts
  // again. The band must be positive here.
  const int phase = (-1 - position) % (2 * band);
  return phase < band ? phase : 2 * band - 1 - phase;
}

// Rows above and below copy a mirrored source row, and the ends of each row are mirrored in turn,
// so the corners of the border are filled too. Bitonal images are refused because pixels are
// copied as whole elements, one per channel.
Status add_mirrored_border(ImageView image, const Reduction& plan, Image& bordered) {
  if (image.is_bitonal()) return Status::kImageParam;
  const int width = image.width();
  const int border = plan.border;
  const int channels = image.channels();
  EQPX_TRY(image_create(bordered, image.format().sized(truncate(width + 2.0 * border),
                                                       truncate(image.height() + 2.0 * border))));
  for (int y = 0; y < bordered.height(); ++y) {
    const int source_y = mirrored_position(y - border, image.height(), plan.band);
    std::copy_n(image.row(source_y), image.row_bytes(), bordered.pixel(border, y));
    for (int distance = 1; distance <= border; ++distance) {
      for (const int x : {-distance, width - 1 + distance}) {
        std::copy_n(image.pixel(mirrored_position(x, width, plan.band), source_y), channels,
                    bordered.pixel(border + x, y));
      }
    }
  }
  return Status::kOk;
}

Status reduce_with_border(ImageView image, const Reduction& plan, Image& reduced) {
  if (plan.factor == 1) return reduce_image(image, 1, reduced);
  EQPX_TRY(add_mirrored_border(image, plan, reduced));
  if (plan.factor < 4) return reduce_image(reduced, plan.factor, reduced);
  // Two steps: 8 is 4 then 2, and 6 is 3 then 2. `reduced` is both source and result in each.
  EQPX_TRY(reduce_image(reduced, plan.factor / 2, reduced));
  return reduce_image(reduced, 2, reduced);
}

String preview_operations(double aspect, int threshold, int double_check) {
  String operations = "_DeviceType_2_DoPreview_0";
  if (aspect > 0) append_format(operations, "_DocDimSmall_%f_DocDimLarge_1.0", aspect);
  const auto add_setting = [&](const char* name, int value) {
    append_format(operations, R"(_LoadSetting_<Property Name="%s" Value="%d" />)", name, value);
  };
  add_setting("CSkewDetect.color_stats_error_sum_thr_black_bkg", threshold);
  add_setting("CSkewDetect.color_stats_error_sum_thr_white_bkg", threshold);
  add_setting("CSkewDetect.double_bkg_check", double_check);
  return operations;
}

Status find_corners(ImageView image, const String& operations, tetragon_type& corners) {
  constexpr int kReportBytes = 100000;
  Vector<char> report(kReportBytes);
  eqpx_image_type output{};
  const Status status = process_page({.operations = operations.c_str(),
                                      .report = report.data(),
                                      .report_capacity = kReportBytes,
                                      .front = {&image.record(), &output}});
  // Released before the status is looked at, so that a failed call does not leak the output image.
  image_release(output);
  EQPX_TRY(status);
  return read_corners_from_json_report(report.data(), corners);
}

// Lower is better. A page that reaches into the mirrored border was not really found.
double score_of(const tetragon_type& t, ImageView image, double aspect) {
  constexpr int kBorderPixels = 32;
  const bool clear_of_border =
      std::min({t.top_left.x, t.top_left.y, t.bottom_left.x, t.top_right.y}) >= kBorderPixels &&
      std::max(t.bottom_left.y, t.bottom_right.y) <= image.height() - kBorderPixels &&
      std::max(t.top_right.x, t.bottom_right.x) <= image.width() - kBorderPixels;
  // At factor 1 there is no border, and the same 32 pixels are then asked of the image itself.
  if (!clear_of_border) return kInvalidScore;
  if (aspect <= 0) return determine_rect_90_error(t);

  // The braces matter: minmax of a list returns copies, while the form with two arguments would
  // return references to temporaries.
  const auto [low, high] =
      std::minmax({length_of(t.top_left, t.bottom_left), length_of(t.top_right, t.bottom_right)});
  const auto [narrow, wide] =
      std::minmax({length_of(t.top_left, t.top_right), length_of(t.bottom_left, t.bottom_right)});
  if (low == 0 || narrow == 0) return kInvalidScore;
  // For sides of 1000 and 980, a top of 640 and a bottom of 620, 1.61 + 1.53 is over 2, so the
  // page is portrait. Its ratios are 640 / 980 = 0.653 and 620 / 1000 = 0.62, and for an aspect of
  // 0.64 the score is the larger error, 0.02.
  const bool portrait = high / narrow + low / wide > 2;
  const double most = portrait ? wide / low : high / narrow;
  const double least = portrait ? narrow / high : low / wide;
  return std::max(std::abs(most - aspect), std::abs(least - aspect));
}

}  // namespace

Status detect_scaled_page(ImageView image, eqpx_scaled_page_params_type params, double aspect,
                          tetragon_type& corners) {
  const Reduction plan = plan_reduction(image, params);
  Image reduced;
  EQPX_TRY(reduce_with_border(image, plan, reduced));

  std::optional<double> best_score;
  for (const int double_check : {0, 1}) {
    for (const int threshold : kErrorThresholds) {
      tetragon_type found{};
      EQPX_TRY(find_corners(reduced, preview_operations(aspect, threshold, double_check), found));
      const double score = score_of(found, reduced, aspect);
      // Strictly less, so the earlier try wins a tie. If no try is valid, the corners of the first
      // one stand and the result is still kOk.
      if (!best_score || score < *best_score) {
        best_score = score;
        corners = found;
      }
    }
  }

  // The far corners take the last pixel of their block.
  scale_tetragon(corners, plan.factor, plan.factor);
  // With factor 6, far pixel 400 covers 2400 to 2405 and becomes 2405, while near pixel 50 becomes
  // 300.
  for (double* far : {&corners.top_right.x, &corners.bottom_left.y, &corners.bottom_right.x,
                      &corners.bottom_right.y}) {
    *far += plan.factor - 1;
  }
  // Comes after the scaling because the border is counted in pixels from before the reduction:
  // with a border of 175, 300 becomes 125.
  tetragon_translate(corners, -plan.border, -plan.border);
  return Status::kOk;
}

}  // namespace eqpx

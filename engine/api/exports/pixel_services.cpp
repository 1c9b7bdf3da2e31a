// The small services on the host's images and on the outline of a page.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/host_image.h"
#include "engine/api/services/argb.h"
#include "engine/api/services/field_detection.h"
#include "engine/api/services/page_margins.h"
#include "engine/core/color_levels.h"
#include "engine/imaging/scale/bitonal_scale.h"
#include "engine/imaging/scale/box_fit.h"
#include "engine/imaging/scale/fixed_ratio.h"

using namespace eqpx;

namespace {

// `out` is empty unless `convert` succeeds.
template <class Convert>
int conversion_call(eqpx_image_type* out, const eqpx_image_type& source, Convert convert) {
  return guarded_when_started([&] {
    EQPX_TRY(required(out));
    // The callers hand over `source` from their own by-value copy of the record, so emptying *out
    // cannot change it, even if the host passed the same record for both.
    image_init(*out);
    EQPX_TRY(check_host_image(source));
    // The conversion fills a local image, and only a finished one is released into *out.
    Image result;
    EQPX_TRY(convert(ImageView(source), result));
    *out = result.release();
    return Status::kOk;
  });
}

std::optional<Rgb> fill_color(const unsigned char* fill, ImageView image) {
  // No colour is different from black: a null pointer gives an empty optional. A colour image
  // reads three bytes from `fill`, any other image only the first.
  if (!fill) return std::nullopt;
  return image.is_color() ? Rgb{fill[0], fill[1], fill[2]} : Rgb::gray(fill[0]);
}

Status scale(ImageView source, const BoxFit& box, double factor, Image& result) {
  // The narrow range accepts a factor that is one half up to rounding: 0.5 and 0.49999995 qualify,
  // 0.4999 does not. A box size or an alignment other than start needs the box scaler, which is
  // also the only one that receives the fill colour.
  const bool plain_halving = factor >= 0.4999999 && factor < 0.50000001 && box.width == 0 &&
                             box.height == 0 && box.horizontal == Alignment::kStart &&
                             box.vertical == Alignment::kStart;
  if (!plain_halving) return scale_image_into_box(source, box, result);
  return source.is_bitonal() ? halve_bitonal_image(source, result)
                             : reduce_image_by_2(source, result);
}

}  // namespace

int EQPX_convert_ARGB_to_BGR(eqpx_image_type* out, eqpx_image_type argb) {
  return EQPX_convert_and_scale_ARGB_to_BGR(out, 1, argb);
}

int EQPX_convert_and_scale_ARGB_to_BGR(eqpx_image_type* out, unsigned factor,
                                       eqpx_image_type argb) {
  // Hosts that describe their own buffers may count the alpha byte among the bits. A record
  // without pixels has no channels to ask.
  if (argb.rows && argb.channels == 4) argb.bits = 24;
  return conversion_call(out, argb, [&](ImageView source, Image& result) {
    return argb_to_bgr(source, static_cast<int>(factor), result);
  });
}

int EQPX_convert_BGR_to_ARGB(eqpx_image_type* out, int set_alpha, int alpha,
                             eqpx_image_type image) {
  return conversion_call(out, image, [&](ImageView source, Image& result) {
    // Colour images take the alpha for any non-zero set_alpha, others only for exactly 1. A value
    // of 2 therefore sets it on a colour image and not on a gray one.
    const bool given = source.is_color() ? set_alpha != 0 : set_alpha == 1;
    return bgr_to_argb(source, given ? std::optional<uint8_t>(alpha) : std::nullopt, result);
  });
}

int EQPX_ScaleImage(int box_width, int box_height, const unsigned char* fill,
                    unsigned horizontal_alignment, unsigned vertical_alignment,
                    eqpx_image_type* out, double factor, eqpx_image_type image) {
  return guarded_when_started([&] {
    EQPX_TRY(required(out));
    // The alignments are unsigned, so one upper bound covers the whole range before the casts
    // below. A refusal at this point leaves *out untouched.
    if (horizontal_alignment > EQPX_ALIGN_END || vertical_alignment > EQPX_ALIGN_END) {
      return Status::kImageParam;
    }
    // The old pixels go only at the end, since they may be the source's.
    const Image previous = Image::adopt(*out);
    // `previous` owns the old pixels now and frees them on every way out. The record has to be
    // emptied, or after a failure it would still point to them.
    image_init(*out);
    EQPX_TRY(check_host_pixels(image));
    const ImageView source(image);
    // Tested before check_host_image, so that an unsupported layout is reported as kBadChannel and
    // not as whatever the full check would find first.
    if (!source.is_bitonal() && !source.is_gray() && !source.is_color()) return Status::kBadChannel;
    EQPX_TRY(check_host_image(image));
    const BoxFit box{box_width,
                     box_height,
                     fill_color(fill, source),
                     static_cast<Alignment>(horizontal_alignment),
                     static_cast<Alignment>(vertical_alignment),
                     static_cast<float>(factor)};
    Image result;
    EQPX_TRY(scale(source, box, factor, result));
    *out = result.release();
    return Status::kOk;
  });
}

int EQPX_normalize_color_channels(int region_count, const int* regions, unsigned low_target,
                                  unsigned high_target, int percent, double* min_gain,
                                  double gain_limit, double* max_gain, eqpx_image_type* image) {
  return guarded_when_started([&] {
    // The count must be positive even when `regions` is null.
    if (region_count <= 0) return Status::kImageParam;
    EQPX_TRY(required(image, min_gain, max_gain));
    EQPX_TRY(check_host_image(*image));
    Vector<Rect> rects;
    // Each region takes four consecutive integers: with a count of 2, regions[0] to [3] form the
    // first rectangle and [4] to [7] the second. A null `regions` skips the loop and passes an
    // empty list on.
    for (const int* edge = regions; regions && count_of(rects) < region_count; edge += 4) {
      rects.push_back({edge[0], edge[1], edge[2], edge[3]});
    }
    const ChannelStretch stretch{static_cast<uint8_t>(low_target),
                                 static_cast<uint8_t>(high_target), percent, gain_limit};
    ChannelGains gains;
    // Works on the host's own pixels through a mutable view. The gains are handed out only if it
    // succeeds.
    EQPX_TRY(normalize_color_channels(MutableImageView(*image), rects, stretch, gains));
    *min_gain = gains.min;
    *max_gain = gains.max;
    return Status::kOk;
  });
}

int EQPX_IntelligentFieldDetection(eqpx_image_type image) {
  return guarded_when_started([&] {
    EQPX_TRY(check_host_image(image));
    // The fields stay local; the host learns only the status.
    DetectedFields fields;
    return detect_fields(ImageView(image), fields);
  });
}

int EQPX_OffsetCorners(tetragon_type* out, double width, double height, double top, double bottom,
                       double left, double right, tetragon_type corners) {
  return guarded_when_started([&] {
    EQPX_TRY(required(out));
    // The margins are regrouped here: the host gives top and bottom first, the callee takes left
    // and right first. Since all are doubles, a wrong order would still compile. `corners` is a
    // copy, so `out` may point to the host's own tetragon.
    return offset_tetragon_by_margins(corners, width, height, {left, right, top, bottom}, *out);
  });
}

/*
 * Reads the code line first and then, on request, looks for the cheque's sides in a view turned to
 * suit the side search. That search works on turned copies of the line's results, and what it
 * finds is turned back, so the caller deals with a single frame.
 */
#include "engine/codeline/cheque/find_check_info.h"

#include "engine/codeline/band/candidates.h"
#include "engine/codeline/cheque/read_code_line.h"
#include "engine/codeline/sides/cheque_sides.h"
#include "engine/core/runs.h"
#include "engine/imaging/geometry/side_transforms.h"
#include "engine/imaging/rotate/quarter_turn.h"

namespace eqpx {
namespace {

using namespace codeline;

// The side search wants the code line along the bottom, or at least the cheque lying flat.
int turns_for_side_search(ImageView image, const check_info_type& info) {
  // With no code line to go by, only the image's shape decides: an upright image gets one quarter
  // turn.
  if (info.found != 1) return image.width() >= image.height() ? 0 : 1;
  return turns_to_upright(axis_between({info.start_x, info.start_y}, {info.end_x, info.end_y}),
                          info.position);
}

Status find_sides(ImageView image, const check_settings_typeQPX& settings, code_line_band_type band,
                  check_info_type& info, tetragon_sides_type& sides) {
  // The line's ends are turned in this copy only; `info` keeps them in the caller's frame.
  check_info_type upright = info;
  const int turns = turns_for_side_search(image, info);
  // Declared outside the block because `image` goes on viewing it until the sides are found.
  Image turned;
  if (turns != 0) {
    EQPX_TRY(rotate_image_quadrant(image, turns, turned));
    // Needs the size from before the turn, so it has to precede the change of `image`.
    rotate_code_line_result(image.width(), image.height(), 90 * turns, upright, band);
    image = turned;
  }
  image.set_dpi(upright.dpi, upright.dpi);
  tetragon_sides_type found{};
  EQPX_TRY(detect_check_boundaries(image, settings, band, upright, found));

  const int angle = angle_back(turns);
  // `image` is the turned one by now, so this is the size from which the way back starts.
  info.check_tetragon =
      tetragon_rotate(image.width(), image.height(), angle, upright.check_tetragon);
  sides = rotate_tetragon_sides(image.width(), image.height(), angle, found);
  info.dpi = upright.dpi;
  info.check_height = upright.check_height;
  info.check_width = upright.check_width;
  return Status::kOk;
}

}  // namespace

Status find_check_info(ImageView image, const check_settings_typeQPX& settings,
                       check_info_type& info, tetragon_sides_type& sides) {
  if (std::max(image.width(), image.height()) > kMaxRunImageSide) {
    return return_error(Status::kBadWidthHeight);
  }
  // The requests build on one another, and the order counts: the first line may set what the
  // second one tests.
  if (info.find_check_sides == 1) info.read_text = 1;
  if (info.read_text == 1) info.find_orientation = info.find_band_sides = 1;
  settle_resolution(image, 85, 40);
  // Clears what an earlier call may have left. `found` and the line's ends are left alone, as
  // read_code_line takes them for a hint.
  info.text[0] = info.alternatives[0] = info.confidences[0] = '\0';
  info.code_line_valid = 0;
  info.band_tetragon = info.check_tetragon = {};

  code_line_band_type band;
  EQPX_TRY(read_code_line(image, settings, info, band));
  if (info.found == 1) {
    info.is_front = 1;
    info.band_tetragon = band.band_tetragon;
  }
  return info.find_check_sides == 1 ? find_sides(image, settings, band, info, sides) : Status::kOk;
}

}  // namespace eqpx

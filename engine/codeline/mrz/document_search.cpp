/*
 * Reduces and turns the image, moves the lines and characters that were read into that small
 * frame, runs the document search there and brings the outcome back. SearchFrame does the way in;
 * the way back is done on the results at the end. The search works on a copy of the record, so the
 * caller's lines keep their own coordinates and only the document's fields are copied over.
 */
#include "engine/codeline/mrz/document_search.h"

#include "engine/codeline/band/band_frame.h"
#include "engine/codeline/sides/mrz_document.h"
#include "engine/imaging/geometry/side_transforms.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/imaging/scale/fixed_ratio.h"

namespace eqpx::codeline {
namespace {

constexpr int kMaxSearchSide = 600;  // Pixels.

// Leads from the caller's image into the one that is searched.
struct SearchFrame {
  // The size of the caller's image, before it is turned or reduced. Points must therefore be
  // turned first and divided afterwards.
  int width = 0;
  int height = 0;
  int angle = 0;  // Anticlockwise degrees.
  int reduction = 1;

  double_point_type operator()(double_point_type p) const {
    p = rotate_point(width, height, angle, p);
    return {p.x / reduction, p.y / reduction};
  }

  void move(mrz_line_info_type& line) const {
    double_point_type start = (*this)({line.start_x, line.start_y});
    double_point_type end = (*this)({line.end_x, line.end_y});
    // Turning can reverse the ends of a line; exchanging them makes it run from left to right
    // again.
    if (angle != 0 && end.x < start.x) std::swap(start, end);
    line.start_x = start.x, line.start_y = start.y;
    line.end_x = end.x, line.end_y = end.y;
    line.tetragon = tetragon_rotate(width, height, angle, line.tetragon);
    scale_tetragon(line.tetragon, 1.0 / reduction, 1.0 / reduction);
  }

  void move(mrz_char_type& c) const {
    // Only the box's height is of use, so its place does not matter.
    for (Side side : kAllSides) at(c.box, side) = truncate(1.0 * at(c.box, side) / reduction + 5.0);
    if (!c.has_place()) return;
    c.centre = (*this)(c.centre);
    c.corners = map_corners(c.corners, *this);
  }
};

}  // namespace

Status find_document_around(ImageView image, const mrz_settings_type& settings,
                            const MrzLines& lines, mrz_info_type& info,
                            tetragon_sides_type& sides) {
  const int turns = turns_to_upright(axis_between(lines[0].start, lines[0].end), info.orientation);
  // Rounds up, so that the longer side comes out at about kMaxSearchSide at most: 600 gives 1, 601
  // gives 2 and 1801 gives 4.
  const int reduction = (std::max(image.width(), image.height()) - 1) / kMaxSearchSide + 1;
  const SearchFrame frame{image.width(), image.height(), 90 * turns, reduction};
  Image small;
  EQPX_TRY(reduce_image(image, reduction, small));
  // This must precede the copy below: the copy's tetragons are moved into the small frame, while
  // these stay in the caller's.
  for (int i = 0; i < count_of(lines); ++i) info.lines[i].tetragon = lines[i].band_tetragon;

  mrz_info_type upright = info;
  if (turns != 0) {
    EQPX_TRY(rotate_image_quadrant(small, turns, small));
    upright.orientation = EQPX_BAND_UPRIGHT;
  }
  small.set_dpi(info.resolution, info.resolution);
  Vector<MrzChars> chars;
  for (int i = 0; i < count_of(lines); ++i) {
    frame.move(upright.lines[i]);
    for (mrz_char_type& c : chars.emplace_back(lines[i].chars)) frame.move(c);
  }
  tetragon_sides_type found{};
  EQPX_TRY(analyze_mrz_document(small, settings, chars, upright, found));

  // The way back runs in reverse order: the turn is undone with the size of the small turned
  // image, and only then is the result enlarged.
  info.document =
      tetragon_rotate(small.width(), small.height(), angle_back(turns), upright.document);
  scale_tetragon(info.document, reduction, reduction);
  sides = rotate_tetragon_sides(small.width(), small.height(), angle_back(turns), found);
  for (Side side : kAllSides) at(sides, side).c_crop = at(sides, side).c;
  scale_tetragon_sides(sides, reduction);
  info.resolution = upright.resolution;
  info.document_height = upright.document_height;
  info.document_width = upright.document_width;
  info.document_found = upright.document_found;
  return Status::kOk;
}

}  // namespace eqpx::codeline

/*
 * Finds where the fields of a template zone lie, then appends their records and draws their ink
 * into the output. place_zone_fields takes one of two paths: a single line uses the rows of the
 * given block, while several lines are first scaled to the block and searched in bands of their
 * own. Both paths test for blank lines, find the columns with search_line and finish in
 * record_and_draw. The zone's settings are working state here: lines get marked as ignored, and in
 * a zone of several their offsets and heights are overwritten.
 */
#include "engine/zones/form/template_fields.h"

#include <algorithm>

#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/zones/common/line_alignment.h"
#include "engine/zones/common/zone_images.h"

namespace eqpx {
namespace {

// Lower scores are better; search_line stops retrying once it has a score of 50 or less.
constexpr int kAcceptedScore = 50;
constexpr int kBlockTolerance = 8;

struct Placement {
  LineAlignment alignment;
  int top = 0;  // Zone rows of the record.
  int bottom = 0;
};

// Holds references, so it must not outlive the call that built it. Being const does not protect
// the page or the zone: the functions below change both through it.
struct ZoneContext {
  TemplatePage& page;
  zone_settings_type& zone;
  ImageView bitonal;
  int width;
  int y_dpi;
};

Vector<int> column_profile(const ZoneContext& context, const zone_line_settings_type& line,
                           int first_row, int last_row) {
  // The profile keeps the zone's full width, so its indexes are zone columns even though the left
  // offset and the outermost columns are never counted. With width 200 and offset_x 10, columns 12
  // to 196 are counted.
  Vector<int> counts(context.width, 0);
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, context.bitonal.height() - 1);
  const int from = std::max(line.offset_x + 2, 0);
  const int to = std::min(context.width - 3, context.bitonal.width());
  for (int y = first_row; y <= last_row; ++y) {
    const uint8_t* bits = context.bitonal.row(y);
    for (int x = from; x < to; ++x) counts[x] += is_black(bits, x);
  }
  return smooth_int_profile(counts, 1);
}

// Searches the line's columns over zone rows `top` to `bottom`, and again over half-height bands
// of it while the fit stays poor.
LineAlignment search_line(const ZoneContext& context, const zone_line_settings_type& line, int top,
                          int bottom, bool one_line_zone) {
  const int line_height = bottom - top;
  // A fixed-width line sends its own width and no gap limit of its own. Otherwise the width is
  // guessed from the height: three line heights when the line is alone in its zone, one when it is
  // not.
  AlignmentRequest request{.line_height = line_height,
                           .gap_limit = line.fixed_width < 1 ? line.gap : -1,
                           .expected_width = line.fixed_width >= 1
                                                 ? line.fixed_width
                                                 : (one_line_zone ? 3 * line_height : line_height),
                           .group_widths = line.group_widths,
                           .group_gaps = line.group_gaps,
                           .group_count = line.num_groups()};
  LineAlignment best =
      search_zone_line_alignment(column_profile(context, line, top + 1, bottom - 2), request);
  const int half = line_height / 2;
  const int quarter = line_height / 4;
  // Upper, lower and middle half of the line. For top 0 and a height of 40 the bands are rows
  // 1-18, 21-38 and 11-28, so a blot or stroke that spoils one half can be left out by another
  // band.
  const int bands[3][2] = {{top + 1, top + half - 2},
                           {top + half + 1, top + 2 * half - 2},
                           {top + quarter + 1, top + quarter + half - 2}};
  request.line_height = half;
  for (const auto& band : bands) {
    if (best.score <= kAcceptedScore) break;
    const LineAlignment retry =
        search_zone_line_alignment(column_profile(context, line, band[0], band[1]), request);
    // A retry has to beat the best score so far, so a poor band never replaces the search over the
    // full height.
    if (retry.score < best.score) best = retry;
  }
  return best;
}

// The sum of the widths and gaps of a line's groups, or `found` when that is 0.
int expected_field_width(const zone_line_settings_type& line, int found) {
  int sum = 0;
  for (int group = 0; group < line.num_groups(); ++group) {
    // The gap after the last group is left out: widths 30 and 40 with a gap of 10 make 80.
    sum += line.group_widths[group] + (group + 1 < line.num_groups() ? line.group_gaps[group] : 0);
  }
  return sum != 0 ? sum : found;
}

// Moves the found left edge out by the line's offset, scaled by how wide the field came out. With
// offset 20, an expected width of 100 and a found width of 110, the shift is 22, so a start at 50
// becomes 28. Without template widths, expected equals found and the plain offset is taken.
int shifted_left(const zone_line_settings_type& line, const LineAlignment& alignment) {
  const int groups = line.num_groups();
  const int found = alignment.ends[groups - 1] - alignment.starts[0];
  const int expected = expected_field_width(line, found);
  return alignment.starts[0] - (expected != 0 ? line.offset_x * found / expected : 0);
}

void record_and_draw(const ZoneContext& context, const zone_line_settings_type& line,
                     Placement placement) {
  const int groups = line.num_groups();
  const int margin = groups == 1 ? line.gap / 2 : 0;
  LineAlignment& groups_found = placement.alignment;
  // columns() takes the margin off again, so a lone group keeps its found left edge and is padded
  // on the right only. With gap 10 and columns 40 to 90, the start becomes 45 and the span 40 to
  // 95. The placement is passed by value, so the caller's copy does not move.
  if (groups == 1 && line.group_mask == "*") groups_found.starts[0] += margin;
  const Rect& box = context.zone.box;
  const auto columns = [&](int group) {
    return Interval{std::max(0, groups_found.starts[group] - margin),
                    std::min(groups_found.ends[group] + margin, context.width - 1)};
  };
  // Capacity limits the records alone; the groups are drawn below even when there is no room for
  // another record.
  for (int label = 0; label < count_of(line.labels) && context.page.capacity > 0; ++label) {
    // Starting from the far sides lets the first matching group set both edges.
    int left = context.page.output.width() - 1, right = 0;
    for (int group = 0; group < groups; ++group) {
      if (line.group_mask[group] != '*' || line.label_flags[group] != '*') continue;
      left = std::min(left, box.left + columns(group).first);
      right = std::max(right, box.left + columns(group).last);
    }
    const Rect record{left, box.top + placement.top, right, box.top + placement.bottom};
    context.page.records->push_back(make_field_line(line, label, record));
    --context.page.capacity;
  }
  for (int group = 0; group < groups; ++group) {
    // Drawing asks only the group mask, so a group that the label flags leave out of the record
    // still has its ink drawn.
    if (line.group_mask[group] != '*') continue;
    const Interval span = columns(group);
    draw_zone_field(context.page.output, context.page.page, context.bitonal, {box.left, box.top},
                    {span.first, placement.top, span.last, placement.bottom});
  }
}

// Margins are given in rows at 500 dots per inch: a margin of 10 becomes 4 rows at 200.
int margin_rows(int margin, int y_dpi) { return margin * y_dpi / 500; }

Status one_line_zone(const ZoneContext& context, const TextBlock& block, ZoneFields& fields) {
  zone_line_settings_type& line = context.zone.lines.front();
  bool blank = true;
  EQPX_TRY(zone_line_is_blank(context.width, block.bottom - block.top, line.offset_x, block.top,
                              context.page.min_height, context.bitonal, blank));
  if (blank) {
    // The mark stays in the zone's settings, so the caller can see it as well as the blank flag.
    line.ignore = true;
    fields.blank = true;
    return Status::kOk;
  }
  const LineAlignment alignment = search_line(context, line, block.top, block.bottom, true);
  fields.right = alignment.ends[line.num_groups() - 1];
  fields.left = line.offset_x >= 1 ? shifted_left(line, alignment) : alignment.starts[0];
  // The test comes after the search because an ignored line still supplies the zone's left and
  // right columns; it only gets no record and no ink.
  if (line.ignore) return Status::kOk;
  const int zone_height = context.zone.box.height();
  record_and_draw(
      context, line,
      {alignment, std::max(0, block.top - margin_rows(line.margin_top, context.y_dpi)),
       std::min(zone_height - 1, block.bottom + margin_rows(line.margin_bot, context.y_dpi))});
  return Status::kOk;
}

// The lines of a zone of several, found one by one in bands where the block and the template
// put them; records are made once every line has been searched.
struct MultiLineRun {
  const ZoneContext& context;
  const TextBlock& block;
  RowProfiles& profiles;
  ZoneFields& fields;
  // Indexed like the zone's lines; the entries of ignored lines keep their defaults and are not
  // read.
  Vector<Placement> placements;
  // Starts as the zone's colour, so the profiles passed in must have been taken for that colour.
  int profile_color;   // The colour of which `profiles` were taken.
  int reference = -1;  // The first line searched, whose columns the zone takes.

  Status place_line(int index, double height_ratio);
  Status find_line_rows(const zone_line_settings_type& line, Interval band, TextBlock& found);
  void widen_zone_columns(int index);
};

// The zone rows where the line may lie: a third of its height above, five thirds below its top.
Interval line_band(const Rect& box, const TextBlock& block, const zone_line_settings_type& line) {
  // Line offsets count from the top of the block. With the box at rows 100 to 400, block top 20,
  // offset 30 and height 30, the line is expected at page row 150 and the band is zone rows 40 to
  // 100.
  const int expected_top = box.top + block.top + line.offset_y;
  return {std::max(box.top, expected_top - line.height / 3) - box.top,
          std::min(box.bottom, expected_top + 5 * line.height / 3) - box.top};
}

// The line's text rows within the band, relative to the band; edges that were not seen stay
// where the template puts them.
Status MultiLineRun::find_line_rows(const zone_line_settings_type& line, Interval band,
                                    TextBlock& found) {
  const zone_settings_type& zone = context.zone;
  // Profiles are taken again only when the colour changes, so neighbouring lines of one colour
  // share them. The new ones overwrite the caller's profiles.
  if (line.color != profile_color) {
    profile_color = line.color;
    EQPX_TRY(zone_row_transition_profiles(zone.box, single_color_flag(line.color), zone.proj_x1,
                                          zone.proj_x2, 60 * context.y_dpi / 500, context.bitonal,
                                          context.page.page, profiles));
  }
  const auto part = [&](const Vector<int>& profile) {
    // The band includes its last row, hence the added 1.
    return std::span<const int>(profile).subspan(band.first, band.last - band.first + 1);
  };
  found = find_zone_text_block(part(profiles.top_edges), part(profiles.bottom_edges),
                               part(profiles.color_ink), line.height, kBlockTolerance);
  // Turns the template's place into a band row: block top 20, offset 30 and a band from 40 give
  // 10, which is zone row 50 once place_line adds the band's start.
  if (!found.top_found) found.top = block.top + line.offset_y - band.first;
  if (!found.bottom_found) found.bottom = block.top + line.offset_y + line.height - band.first;
  return Status::kOk;
}

// The zone's columns come from its first line that was searched; later lines only move its left
// edge out.
void MultiLineRun::widen_zone_columns(int index) {
  const zone_line_settings_type& line = context.zone.lines[index];
  const LineAlignment& own = placements[index].alignment;
  if (reference < 0) {
    reference = index;
    fields.right = own.ends[line.num_groups() - 1];
    fields.left = line.offset_x > 0 ? shifted_left(line, own) : own.starts[0];
    return;
  }
  const zone_line_settings_type& first_line = context.zone.lines[reference];
  const LineAlignment& first_found = placements[reference].alignment;
  const int found = own.ends[line.num_groups() - 1] - own.starts[0];
  const int expected = expected_field_width(line, found);
  // Uses the start and offset of the reference line, but scales the offset by this line's own
  // ratio of found to expected width.
  const int reduced =
      first_found.starts[0] - (expected != 0 ? first_line.offset_x * found / expected : 0);
  fields.left = std::min(fields.left, line.offset_x < 1 ? own.starts[0] : reduced);
}

// Scales the line to the block, finds its rows and columns, or marks it ignored.
Status MultiLineRun::place_line(int index, double height_ratio) {
  zone_line_settings_type& line = context.zone.lines[index];
  // Fractions are cut off: at a ratio of 1.25, offset 50 becomes 62 and height 20 becomes 25. The
  // results are written back, so placing the same zone twice would scale it twice.
  line.offset_y = static_cast<int>(line.offset_y * height_ratio);
  line.height = static_cast<int>(line.height * height_ratio);
  const Interval band = line_band(context.zone.box, block, line);
  // The clamped band is empty when the line would fall outside the zone.
  if (band.last <= band.first) {
    line.ignore = true;
    return Status::kOk;
  }
  TextBlock found;
  EQPX_TRY(find_line_rows(line, band, found));
  const int top = band.first + found.top, bottom = band.first + found.bottom;
  bool blank = true;
  EQPX_TRY(zone_line_is_blank(context.width, bottom - top, line.offset_x, top,
                              context.page.min_height, context.bitonal, blank));
  if (blank) {
    line.ignore = true;
    return Status::kOk;
  }
  Placement& placement = placements[index];
  placement.alignment = search_line(context, line, top, bottom, false);
  widen_zone_columns(index);
  const Rect& box = context.zone.box;
  const int last_usable = std::min(box.bottom, context.page.output.height() - 1) - box.top;
  // The upper margin is cut at the start of the band, since the clamp comes before band.first is
  // added; the lower one may leave the band, but not the zone or the output.
  placement.top = std::max(0, found.top - margin_rows(line.margin_top, context.y_dpi)) + band.first;
  placement.bottom = std::min(
      found.bottom + margin_rows(line.margin_bot, context.y_dpi) + band.first, last_usable);
  return Status::kOk;
}

Status multi_line_zone(const ZoneContext& context, const TextBlock& block, RowProfiles& profiles,
                       ZoneFields& fields) {
  zone_settings_type& zone = context.zone;
  const int span = template_span(zone);
  // How much taller the block is than the template, unless it is much shorter.
  double height_ratio = span > 0 ? static_cast<double>(block.bottom - block.top) / span : 1;
  if (height_ratio < 0.75) height_ratio = 1;
  MultiLineRun run{context,   block, profiles, fields, Vector<Placement>(zone.lines.size()),
                   zone.color};
  for (int index = 0; index < count_of(zone.lines); ++index) {
    // A failure here returns before the second loop, so no line of this zone has been recorded or
    // drawn by then.
    if (!zone.lines[index].ignore) EQPX_TRY(run.place_line(index, height_ratio));
  }
  for (int index = 0; index < count_of(zone.lines); ++index) {
    if (!zone.lines[index].ignore) {
      record_and_draw(context, zone.lines[index], run.placements[index]);
    }
  }
  return Status::kOk;
}

}  // namespace

// Runs from the top of the first line to the bottom of the last, so the zone needs at least one
// line and its lines must be in order from the top. Offsets 10 and 60 with a last height of 30
// give 80.
int template_span(const zone_settings_type& zone) {
  const zone_line_settings_type& last = zone.lines.back();
  return last.offset_y + last.height - zone.lines.front().offset_y;
}

Status place_zone_fields(TemplatePage& page, zone_settings_type& zone, ImageView zone_bitonal,
                         const TextBlock& block, RowProfiles& profiles, ZoneFields& fields) {
  const ZoneContext context{page, zone, zone_bitonal, zone.box.width(), page.page.y_dpi()};
  // Clears whatever an earlier zone left, as the paths below set only some of the values.
  fields = {};
  if (zone.lines.size() == 1) return one_line_zone(context, block, fields);
  return multi_line_zone(context, block, profiles, fields);
}

}  // namespace eqpx

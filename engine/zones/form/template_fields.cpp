#include "engine/zones/form/template_fields.h"

#include <algorithm>

#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/zones/common/line_alignment.h"
#include "engine/zones/common/zone_images.h"

namespace eqpx {
namespace {

constexpr int kAcceptedScore = 50;
constexpr int kBlockTolerance = 8;

struct Placement {
  LineAlignment alignment;
  int top = 0;  // Zone rows of the record.
  int bottom = 0;
};

struct ZoneContext {
  TemplatePage& page;
  zone_settings_type& zone;
  ImageView bitonal;
  int width;
  int y_dpi;
};

Vector<int> column_profile(const ZoneContext& context, const zone_line_settings_type& line,
                           int first_row, int last_row) {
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

LineAlignment search_line(const ZoneContext& context, const zone_line_settings_type& line, int t,
                          int b, bool one_line_zone) {
  const int h = b - t;
  AlignmentRequest request{
      .line_height = h,
      .gap_limit = line.fixed_width < 1 ? line.gap : -1,
      .expected_width = line.fixed_width >= 1 ? line.fixed_width : (one_line_zone ? 3 * h : h),
      .group_widths = line.group_widths,
      .group_gaps = line.group_gaps,
      .group_count = line.num_groups()};
  LineAlignment best =
      search_zone_line_alignment(column_profile(context, line, t + 1, b - 2), request);
  const int h2 = h / 2;
  const int bands[3][2] = {
      {t + 1, t + h2 - 2}, {t + h2 + 1, t + 2 * h2 - 2}, {t + h / 4 + 1, t + h / 4 + h2 - 2}};
  request.line_height = h2;
  for (const auto& band : bands) {
    if (best.score <= kAcceptedScore) break;
    const LineAlignment retry =
        search_zone_line_alignment(column_profile(context, line, band[0], band[1]), request);
    if (retry.score < best.score) best = retry;
  }
  return best;
}

// The sum of the widths and gaps of a line's groups, or `found` when that is 0.
int expected_field_width(const zone_line_settings_type& line, int found) {
  int sum = 0;
  for (int k = 0; k < line.num_groups(); ++k) {
    sum += line.group_widths[k] + (k + 1 < line.num_groups() ? line.group_gaps[k] : 0);
  }
  return sum != 0 ? sum : found;
}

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
  if (groups == 1 && line.group_mask == "*") groups_found.starts[0] += margin;
  const Rect& box = context.zone.box;
  const auto columns = [&](int k) {
    return Interval{std::max(0, groups_found.starts[k] - margin),
                    std::min(groups_found.ends[k] + margin, context.width - 1)};
  };
  for (int label = 0; label < count_of(line.labels) && context.page.capacity > 0; ++label) {
    int left = context.page.output.width() - 1, right = 0;
    for (int k = 0; k < groups; ++k) {
      if (line.group_mask[k] != '*' || line.label_flags[k] != '*') continue;
      left = std::min(left, box.left + columns(k).first);
      right = std::max(right, box.left + columns(k).last);
    }
    const Rect record{left, box.top + placement.top, right, box.top + placement.bottom};
    context.page.records->push_back(make_field_line(line, label, record));
    --context.page.capacity;
  }
  for (int k = 0; k < groups; ++k) {
    if (line.group_mask[k] != '*') continue;
    const Interval span = columns(k);
    draw_zone_field(context.page.output, context.page.page, context.bitonal, {box.left, box.top},
                    {span.first, placement.top, span.last, placement.bottom});
  }
}

int margin_rows(int margin, int y_dpi) { return margin * y_dpi / 500; }

Status one_line_zone(const ZoneContext& context, const TextBlock& block, ZoneFields& fields) {
  zone_line_settings_type& line = context.zone.lines.front();
  bool blank = true;
  EQPX_TRY(zone_line_is_blank(context.width, block.bottom - block.top, line.offset_x, block.top,
                              context.page.min_height, context.bitonal, blank));
  if (blank) {
    line.ignore = true;
    fields.blank = true;
    return Status::kOk;
  }
  const LineAlignment alignment = search_line(context, line, block.top, block.bottom, true);
  fields.right = alignment.ends[line.num_groups() - 1];
  fields.left = line.offset_x >= 1 ? shifted_left(line, alignment) : alignment.starts[0];
  if (line.ignore) return Status::kOk;
  const int zone_height = context.zone.box.height();
  record_and_draw(
      context, line,
      {alignment, std::max(0, block.top - margin_rows(line.margin_top, context.y_dpi)),
       std::min(zone_height - 1, block.bottom + margin_rows(line.margin_bot, context.y_dpi))});
  return Status::kOk;
}

Status multi_line_zone(const ZoneContext& context, const TextBlock& block, RowProfiles& profiles,
                       ZoneFields& fields) {
  zone_settings_type& zone = context.zone;
  const int span = template_span(zone);
  double ratio = span > 0 ? static_cast<double>(block.bottom - block.top) / span : 1;
  if (ratio < 0.75) ratio = 1;
  int profile_color = zone.color;
  const Rect& box = zone.box;
  const int last_usable = std::min(box.bottom, context.page.output.height() - 1) - box.top;
  Vector<Placement> placements(zone.lines.size());
  int reference = -1;
  for (int l = 0; l < count_of(zone.lines); ++l) {
    zone_line_settings_type& line = zone.lines[l];
    if (line.ignore) continue;
    line.offset_y = static_cast<int>(line.offset_y * ratio);
    line.height = static_cast<int>(line.height * ratio);
    const int band_top =
        std::max(box.top, box.top + block.top + line.offset_y - line.height / 3) - box.top;
    const int band_bottom =
        std::min(box.bottom, box.top + block.top + line.offset_y + 5 * line.height / 3) - box.top;
    if (band_bottom <= band_top) {
      line.ignore = true;
      continue;
    }
    if (line.color != profile_color) {
      profile_color = line.color;
      EQPX_TRY(zone_row_transition_profiles(box, single_color_flag(line.color), zone.proj_x1,
                                            zone.proj_x2, 60 * context.y_dpi / 500, context.bitonal,
                                            context.page.page, profiles));
    }
    const auto part = [&](const Vector<int>& profile) {
      return std::span<const int>(profile).subspan(band_top, band_bottom - band_top + 1);
    };
    TextBlock found = find_zone_text_block(part(profiles.top_edges), part(profiles.bottom_edges),
                                           part(profiles.color_ink), line.height, kBlockTolerance);
    if (!found.top_found) found.top = block.top + line.offset_y - band_top;
    if (!found.bottom_found) found.bottom = block.top + line.offset_y + line.height - band_top;
    const int top = band_top + found.top, bottom = band_top + found.bottom;
    bool blank = true;
    EQPX_TRY(zone_line_is_blank(context.width, bottom - top, line.offset_x, top,
                                context.page.min_height, context.bitonal, blank));
    if (blank) {
      line.ignore = true;
      continue;
    }
    Placement& placement = placements[l];
    placement.alignment = search_line(context, line, top, bottom, false);
    // The zone's columns come from its first line that was searched.
    if (reference < 0) {
      reference = l;
      const LineAlignment& own = placement.alignment;
      fields.right = own.ends[line.num_groups() - 1];
      fields.left = line.offset_x > 0 ? shifted_left(line, own) : own.starts[0];
    } else {
      const zone_line_settings_type& first_line = zone.lines[reference];
      const LineAlignment& first_found = placements[reference].alignment;
      const int found =
          placement.alignment.ends[line.num_groups() - 1] - placement.alignment.starts[0];
      const int expected = expected_field_width(line, found);
      const int reduced =
          first_found.starts[0] - (expected != 0 ? first_line.offset_x * found / expected : 0);
      fields.left =
          std::min(fields.left, line.offset_x < 1 ? placement.alignment.starts[0] : reduced);
    }
    placement.top = std::max(0, found.top - margin_rows(line.margin_top, context.y_dpi)) + band_top;
    placement.bottom = std::min(
        found.bottom + margin_rows(line.margin_bot, context.y_dpi) + band_top, last_usable);
  }
  for (int l = 0; l < count_of(zone.lines); ++l) {
    if (!zone.lines[l].ignore) record_and_draw(context, zone.lines[l], placements[l]);
  }
  return Status::kOk;
}

}  // namespace

int template_span(const zone_settings_type& zone) {
  const zone_line_settings_type& last = zone.lines.back();
  return last.offset_y + last.height - zone.lines.front().offset_y;
}

Status place_zone_fields(TemplatePage& page, zone_settings_type& zone, ImageView zone_bitonal,
                         const TextBlock& block, RowProfiles& profiles, ZoneFields& fields) {
  const ZoneContext context{page, zone, zone_bitonal, zone.box.width(), page.page.y_dpi()};
  fields = {};
  if (zone.lines.size() == 1) return one_line_zone(context, block, fields);
  return multi_line_zone(context, block, profiles, fields);
}

}  // namespace eqpx

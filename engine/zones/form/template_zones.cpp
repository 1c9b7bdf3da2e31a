/*
 * Locates a template's zones on the page one after another and hands each zone's text block to
 * place_zone_fields, which adds the records and ink. `templates` keeps the plan in pixels while
 * `zones` takes the corrected boxes, and the difference between the two for an earlier zone tells
 * a later one how far to move. That makes the index order essential: a zone can only lean on zones
 * before it whose top was found. Records gather in a copy that replaces the caller's lines after
 * the last zone has succeeded.
 */
#include "engine/zones/form/template_zones.h"

#include <algorithm>

#include "engine/zones/common/zone_block.h"
#include "engine/zones/common/zone_colour.h"
#include "engine/zones/common/zone_images.h"
#include "engine/zones/common/zone_inputs.h"
#include "engine/zones/form/template_fields.h"

namespace eqpx {
namespace {

constexpr int kBlockTolerance = 8;
constexpr int kMaxScalePercent = 105;
constexpr double kMaxHeightRatio = 1.1;

// From 1/500 inch to pixels.
void scale_zone(zone_settings_type& zone, int x_dpi, int y_dpi) {
  // The conversion truncates: 101 units at 300 dpi are 60.6 and become 60 pixels.
  zone.box = {from_template_units(zone.box.left, x_dpi), from_template_units(zone.box.top, y_dpi),
              from_template_units(zone.box.right, x_dpi),
              from_template_units(zone.box.bottom, y_dpi)};
  zone.proj_x1 = from_template_units(zone.proj_x1, x_dpi);
  zone.max_shift_x = from_template_units(zone.max_shift_x, x_dpi);
  zone.proj_x2 = from_template_units(zone.proj_x2, y_dpi);
  for (zone_line_settings_type& line : zone.lines) {
    line.offset_x = from_template_units(line.offset_x, x_dpi);
    line.gap = from_template_units(line.gap, x_dpi);
    line.fixed_width = from_template_units(line.fixed_width, x_dpi);
    line.offset_y = from_template_units(line.offset_y, y_dpi);
    line.height = from_template_units(line.height, y_dpi);
  }
}

// One record is allowed for each label, so this sum becomes the record capacity of the whole run.
int total_labels(const Vector<zone_settings_type>& zones) {
  int count = 0;
  for (const zone_settings_type& zone : zones) {
    for (const zone_line_settings_type& line : zone.lines) count += count_of(line.labels);
  }
  return count;
}

// The earlier zone, found at its top, whose template corner is nearest; -1 for none.
int find_reference(const Vector<zone_settings_type>& templates, const Vector<bool>& top_found,
                   int index, int page_height) {
  const Rect& own = templates[index].box;
  int best = -1;
  int64_t best_distance = 0;
  for (int earlier = 0; earlier < index; ++earlier) {
    // A zone without a found top has no measured vertical shift to pass on.
    if (!top_found[earlier]) continue;
    const int64_t dx = templates[earlier].box.left - own.left;
    const int64_t dy = templates[earlier].box.top - own.top;
    const int64_t distance = dx * dx + dy * dy;
    // With `<=`, the later of two equally near zones wins.
    if (best < 0 || distance <= best_distance) best = earlier, best_distance = distance;
  }
  // The limit is tested on the nearest zone alone, and no farther one is tried instead. On a page
  // of 3300 rows, a nearest zone 1101 rows above or below gives -1.
  if (best >= 0 && std::abs(templates[best].box.top - own.top) > page_height / 3) return -1;
  return best;
}

// Replaces the edge that strays further from the template when the block is too tall or short.
void check_block_height(const zone_settings_type& zone, int zone_height, TextBlock& block) {
  const int span = template_span(zone);
  if (span <= 0) return;
  double ratio = static_cast<double>(block.bottom - block.top) / span;
  // A block under three quarters of the span counts as a fit and stays as it is. With a span of
  // 100, a height of 70 passes this way and 95 passes by its ratio, but 80 does not, since 1 / 0.8
  // is 1.25.
  if (ratio < 0.75) ratio = 1;
  if (ratio <= kMaxHeightRatio && 1 / ratio <= kMaxHeightRatio) return;
  const int height = static_cast<int>(kMaxHeightRatio * span);
  // Only one edge can serve as the fixed end, so the one farther from the template loses its flag,
  // the top on a tie. The other edge is then set 110 percent of the span away. If neither edge was
  // found, the block is left alone.
  if (block.top_found && block.bottom_found) {
    const int top_error = std::abs(block.top - zone.lines.front().offset_y);
    const int bottom_error =
        std::abs(block.bottom - (zone.lines.back().offset_y + zone.lines.back().height));
    (top_error >= bottom_error ? block.top_found : block.bottom_found) = false;
  }
  if (block.top_found && !block.bottom_found) {
    block.bottom = std::min(block.top + height, zone_height - 1);
  } else if (block.bottom_found && !block.top_found) {
    block.top = std::max(0, block.bottom - height);
  }
}

struct TemplateRun {
  const zone_extract_settings_type& settings;
  ImageView page;
  ImageView page_bitonal;
  const BinarizerSettings& binarizer;
  TemplatePage fields;
  Vector<zone_settings_type> templates;  // In pixels, where the template puts them.
  Vector<zone_settings_type> zones;      // Where they were found.
  Vector<bool> top_found;
  // Outlives a single zone: once a reference raises it above 100, later zones are widened by it
  // too, even if their own reference does not call for it.
  int scale_percent = 100;

  // The margin of the row profiles: 60/500 inch, in pixels.
  int profile_margin() const { return 60 * page.y_dpi() / 500; }

  Status process_zone(int index);
  int follow_reference(int index);
  Status find_text_block(const zone_settings_type& zone, ImageView bitonal, RowProfiles& profiles,
                         TextBlock& block) const;
};

// Moves the zone by as much as the nearest earlier zone moved, and widens it when that zone lies
// further left than the template allows: the form is printed larger. Returns how far around the
// zone its coloured ink is sought, which is less the surer its place.
int TemplateRun::follow_reference(int index) {
  const int y_dpi = page.y_dpi();
  // At 300 dpi the three margins are 36 pixels for the first zone, 18 without a reference and 7
  // with one.
  if (index == 0) return 60 * y_dpi / 500;
  zone_settings_type& zone = zones[index];
  const int reference = find_reference(templates, top_found, index, page.height());
  if (reference < 0) return 60 * y_dpi / 1000;
  const zone_settings_type& found = zones[reference];
  const zone_settings_type& planned = templates[reference];
  if (found.box.left < planned.box.left - planned.max_shift_x) {
    // With a planned left of 400, a shift of 10 allowed and the zone found at 385, this gives
    // 40000 / 386 = 103 percent. The added 1 keeps a zone found at column 0 from dividing by zero.
    scale_percent =
        std::min<int64_t>(kMaxScalePercent, int64_t{planned.box.left} * 100 / (found.box.left + 1));
  }
  if (scale_percent > 100) {
    zone.box.right = zone.box.right * scale_percent / 100;
    for (zone_line_settings_type& line : zone.lines) {
      line.fixed_width = line.fixed_width * scale_percent / 100;
    }
  }
  const int dx = found.box.left - planned.box.left;
  const int dy = found.box.top - planned.box.top;
  zone.box = zone.box.moved(dx, dy).clamped_to(page.bounds());
  return 60 * y_dpi / 2500;
}

// The zone's text block from its row profiles, checked against the template's height.
Status TemplateRun::find_text_block(const zone_settings_type& zone, ImageView bitonal,
                                    RowProfiles& profiles, TextBlock& block) const {
  EQPX_TRY(zone_row_transition_profiles(zone.box, zone.color_flags, zone.proj_x1, zone.proj_x2,
                                        profile_margin(), bitonal, page, profiles));
  // The profiles must hold at least this many rows; entries beyond the zone's height are kept out
  // of the search.
  const int rows = zone.box.height();
  const auto part = [&](const Vector<int>& profile) {
    return std::span<const int>(profile).first(rows);
  };
  block = find_zone_text_block(part(profiles.top_edges), part(profiles.bottom_edges),
                               part(profiles.color_ink), template_span(zone), kBlockTolerance);
  check_block_height(zone, rows, block);
  return Status::kOk;
}

Status TemplateRun::process_zone(int index) {
  zone_settings_type& zone = zones[index];
  const int shrink_margin = follow_reference(index);
  shrink_zone_to_colour_ink(zone, shrink_margin, shrink_margin, page, page_bitonal);
  const int growth = page.y_dpi() / 50;
  zone.box = zone.box.widened(growth, growth).clamped_to(page.bounds());
  // Left and right, and top and bottom, must be at least 8 pixels apart after clamping; a smaller
  // zone fails the whole run.
  if (zone.box.left >= zone.box.right - 7 || zone.box.top >= zone.box.bottom - 7) {
    return return_error(Status::kImageParam);
  }
  if (page.is_gray()) {
    return fields.output.bits() == 8 ? return_error(Status::kImageParam) : Status::kOk;
  }

  Image bitonal;
  EQPX_TRY(binarize_form_zone(page, zone, zone.box, binarizer, bitonal));
  RowProfiles profiles;
  TextBlock block;
  EQPX_TRY(find_text_block(zone, bitonal, profiles, block));
  // Read after check_block_height, which may have withdrawn the flag, so that a doubtful top does
  // not guide later zones.
  top_found[index] = block.top_found;

  ZoneFields placed;
  EQPX_TRY(place_zone_fields(fields, zone, bitonal, block, profiles, placed));
  if (placed.blank) return Status::kOk;
  // Block rows and field columns count from this box, so its corner is saved before the edges are
  // overwritten. A box top of 400 with a block from 20 to 75 gives rows 420 to 475.
  const Rect box = zone.box;
  zone.box.bottom = box.top + block.bottom;
  zone.box.top = box.top + block.top;
  if (placed.left > 0) {
    zone.box.right = box.left + placed.right;
    zone.box.left = box.left + placed.left;
  }
  return Status::kOk;
}

}  // namespace

Status check_template_inputs(const zone_extract_settings_type& settings, ImageView page,
                             ImageView page_bitonal) {
  const bool depth_ok = known_zone_bitdepth(settings);
  const bool sizes_agree = page_bitonal.width() == page.width() &&
                           page_bitonal.height() == page.height() && page_bitonal.is_bitonal();
  const bool countable = count_of(settings.zones) <= kMaxTemplateZones;
  return depth_ok && sizes_agree && countable ? Status::kOk : return_error(Status::kImageParam);
}

Status extract_template_zones(const zone_extract_settings_type& settings, text_line_list_type& list,
                              MutableImageView output, ImageView page, ImageView page_bitonal,
                              const BinarizerSettings& binarizer) {
  EQPX_TRY(check_template_inputs(settings, page, page_bitonal));
  find_text_settings_type find_text = binarizer.find_text;
  Vector<text_line_type> records = list.lines;
  TemplateRun run{settings, page, page_bitonal, binarizer};
  run.templates = settings.zones;
  for (zone_settings_type& zone : run.templates) scale_zone(zone, page.x_dpi(), page.y_dpi());
  run.zones = run.templates;
  run.top_found.assign(run.zones.size(), false);
  // The minimum height is scaled from 300 dpi: 12 becomes 8 pixels at 200 dpi.
  run.fields = {page, output, page.x_dpi() * find_text.min_comp_height / 300, &records,
                total_labels(settings.zones)};
  for (int index = 0; index < count_of(run.zones); ++index) EQPX_TRY(run.process_zone(index));
  list.lines = std::move(records);
  list.done = true;
  return Status::kOk;
}

}  // namespace eqpx

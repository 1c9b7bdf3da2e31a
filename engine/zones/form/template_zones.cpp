#include "engine/zones/form/template_zones.h"

#include <algorithm>

#include "engine/imaging/tone/convert.h"
#include "engine/zones/common/zone_block.h"
#include "engine/zones/common/zone_colour.h"
#include "engine/zones/common/zone_images.h"
#include "engine/zones/form/template_fields.h"

namespace eqpx {
namespace {

constexpr int kBlockTolerance = 8;
constexpr int kMaxScalePercent = 105;
constexpr double kMaxHeightRatio = 1.1;

int scaled(int value, int dpi) { return static_cast<int>(int64_t{value} * dpi / 500); }

// From 1/500 inch to pixels.
void scale_zone(zone_settings_type& zone, int x_dpi, int y_dpi) {
  zone.box = {scaled(zone.box.left, x_dpi), scaled(zone.box.top, y_dpi),
              scaled(zone.box.right, x_dpi), scaled(zone.box.bottom, y_dpi)};
  zone.proj_x1 = scaled(zone.proj_x1, x_dpi);
  zone.max_shift_x = scaled(zone.max_shift_x, x_dpi);
  zone.proj_x2 = scaled(zone.proj_x2, y_dpi);
  for (zone_line_settings_type& line : zone.lines) {
    line.offset_x = scaled(line.offset_x, x_dpi);
    line.gap = scaled(line.gap, x_dpi);
    line.fixed_width = scaled(line.fixed_width, x_dpi);
    line.offset_y = scaled(line.offset_y, y_dpi);
    line.height = scaled(line.height, y_dpi);
  }
}

int total_labels(const Vector<zone_settings_type>& zones) {
  int count = 0;
  for (const zone_settings_type& zone : zones) {
    for (const zone_line_settings_type& line : zone.lines) count += count_of(line.labels);
  }
  return count;
}

// The earlier zone, found at its top, whose template corner is nearest; -1 for none.
int find_reference(const Vector<zone_settings_type>& templates, const Vector<bool>& top_found,
                   int k, int page_height) {
  int best = -1;
  int64_t best_distance = 0;
  for (int j = 0; j < k; ++j) {
    if (!top_found[j]) continue;
    const int64_t dx = templates[j].box.left - templates[k].box.left;
    const int64_t dy = templates[j].box.top - templates[k].box.top;
    const int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance <= best_distance) best = j, best_distance = distance;
  }
  if (best >= 0 && std::abs(templates[best].box.top - templates[k].box.top) > page_height / 3) {
    return -1;
  }
  return best;
}

// Replaces the edge that strays further from the template when the block is too tall or short.
void check_block_height(const zone_settings_type& zone, int zone_height, TextBlock& block) {
  const int span = template_span(zone);
  if (span <= 0) return;
  double q = static_cast<double>(block.bottom - block.top) / span;
  if (q < 0.75) q = 1;
  if (q <= kMaxHeightRatio && 1 / q <= kMaxHeightRatio) return;
  const int height = static_cast<int>(kMaxHeightRatio * span);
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
  int scale_percent = 100;

  Status process_zone(int k);
};

Status TemplateRun::process_zone(int k) {
  zone_settings_type& zone = zones[k];
  const Rect page_box = page.bounds();
  const int r = page.y_dpi();
  int shrink_margin = 60 * r / 500;
  if (k > 0) {
    const int j = find_reference(templates, top_found, k, page.height());
    shrink_margin = j < 0 ? 60 * r / 1000 : 60 * r / 2500;
    if (j >= 0) {
      const int found_x = zones[j].box.left, template_x = templates[j].box.left;
      if (found_x < template_x - templates[j].max_shift_x) {
        scale_percent =
            std::min<int64_t>(kMaxScalePercent, int64_t{template_x} * 100 / (found_x + 1));
      }
      if (scale_percent > 100) {
        zone.box.right = zone.box.right * scale_percent / 100;
        for (zone_line_settings_type& line : zone.lines) {
          line.fixed_width = line.fixed_width * scale_percent / 100;
        }
      }
      const int dx = zones[j].box.left - templates[j].box.left;
      const int dy = zones[j].box.top - templates[j].box.top;
      zone.box = zone.box.moved(dx, dy).clamped_to(page_box);
    }
  }
  shrink_zone_to_colour_ink(zone, shrink_margin, shrink_margin, page, page_bitonal);
  zone.box = zone.box.widened(r / 50, r / 50).clamped_to(page_box);
  if (zone.box.left >= zone.box.right - 7 || zone.box.top >= zone.box.bottom - 7) {
    return return_error(Status::kImageParam);
  }
  if (page.is_gray()) {
    return fields.output.bits() == 8 ? return_error(Status::kImageParam) : Status::kOk;
  }

  ZoneGray gray = zone_gray(page, zone.box, zone.weights);
  Image bitonal;
  EQPX_TRY(binarize_zone_gray(gray, binarizer, bitonal));
  if (zone.color == kRedZoneColor) clear_blue_and_green(page, zone.box, bitonal);
  if (zone.invert) invert_image(bitonal, bitonal);

  RowProfiles profiles;
  EQPX_TRY(zone_row_transition_profiles(zone.box, zone.color_flags, zone.proj_x1, zone.proj_x2,
                                        60 * r / 500, bitonal, page, profiles));
  const int rows = zone.box.height();
  const auto part = [&](const Vector<int>& profile) {
    return std::span<const int>(profile).first(rows);
  };
  TextBlock block =
      find_zone_text_block(part(profiles.top_edges), part(profiles.bottom_edges),
                           part(profiles.color_ink), template_span(zone), kBlockTolerance);
  check_block_height(zone, rows, block);
  top_found[k] = block.top_found;

  ZoneFields placed;
  EQPX_TRY(place_zone_fields(fields, zone, bitonal, block, profiles, placed));
  if (placed.blank) return Status::kOk;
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
  const bool depth_ok = settings.bitdepth == 1 || settings.bitdepth == 8 || settings.bitdepth == 24;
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
  run.fields = {page, output, page.x_dpi() * find_text.min_comp_height / 300, &records,
                total_labels(settings.zones)};
  for (int k = 0; k < count_of(run.zones); ++k) EQPX_TRY(run.process_zone(k));
  list.lines = std::move(records);
  list.done = true;
  return Status::kOk;
}

}  // namespace eqpx

/*
 * Turns a page into one 1-bit image per text polarity, finds lines in the connected regions and
 * merges them into the caller's list. A 1-bit page serves as its own dark image; otherwise
 * find_text_lines_in_band draws recognised characters into blank images. Both polarities are
 * searched before the old lines are replaced, so a failed search leaves them as they were. After
 * that, text inside code lines is dropped, and the pixels of found text and code characters are
 * painted into the requested marks.
 */
#include "engine/text/lines/find_text_lines.h"

#include <span>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/tone/convert.h"
#include "engine/records/network_slots.h"
#include "engine/text/lines/guided_detection.h"
#include "engine/text/lines/line_gaps.h"
#include "engine/text/lines/line_search.h"
#include "engine/text/lines/upright_box.h"

namespace eqpx {
namespace {

using namespace textlines;

// Dark or light text, as black on a 1-bit image.
struct Polarity {
  bool inverted = false;
  ImageView image{};  // Empty if this polarity is not searched.
  Image pixels{};     // Those of `image`, unless it is the page.
  region_list_type regions{};
  PageLines lines{};
};

using Polarities = std::array<Polarity, 2>;

Status separate_polarities(ImageView page, const zone_extract_settings_type* zones,
                           find_text_settings_type& settings, Polarity& dark, Polarity& light) {
  const ImageFormat format = page.format().as_bitonal();
  // The chained assignment makes the view refer to the stored pixels, so what is drawn there later
  // shows in it.
  if (settings.find_inverted_text) light.image = light.pixels = make_image(format, kWhite);
  if (page.is_bitonal()) {
    if (settings.find_dark_text) dark.image = page;
    if (settings.find_inverted_text) invert_image(page, light.pixels);
    return Status::kOk;
  }
  if (settings.find_dark_text) dark.image = dark.pixels = make_image(format, kWhite);
  settings.min_comps_for_line = 1;  // These images hold nothing but characters.
  return find_text_lines_in_band(zones, dark.pixels, light.pixels, false, page, settings);
}

text_line_type make_line(const Polarity& polarity, const LineCandidate& candidate, Axis direction,
                         const find_text_settings_type& settings) {
  text_line_type line;
  line.corners = corners_of(candidate.box);
  line.direction =
      direction == Axis::kHorizontal ? LineDirection::kHorizontal : LineDirection::kVertical;
  line.kind = LineKind::kMachinePrint;
  line.inverted = polarity.inverted;
  line.stroke_width = candidate.stroke_width;
  line.char_height = candidate.char_height;
  line.signature_score = -1;
  line.net_index = char_slot::kGeneric;
  if (settings.break_on_gaps) {
    line.words = split_text_line_into_words(polarity.image, candidate, direction,
                                            settings.word_gap_perc_thr);
  }
  return line;
}

bool is_code_line(const text_line_type& line) { return line.label == kCodeLineLabel; }

void replace_lines(const Polarities& polarities, const find_text_settings_type& settings,
                   Vector<text_line_type>& lines) {
  Vector<text_line_type> found;
  for (Axis direction : kBothAxes) {
    for (const Polarity& polarity : polarities) {
      for (const LineCandidate& candidate : polarity.lines[direction]) {
        found.push_back(make_line(polarity, candidate, direction, settings));
      }
    }
  }
  // The old list is walked after the new lines are in, which puts code lines at the end, where
  // drop_lines_inside_code_lines looks for them.
  for (text_line_type& line : lines) {
    if (is_code_line(line) || line.kind == LineKind::kMrz) found.push_back(std::move(line));
  }
  lines = std::move(found);
}

// Every line from the first code line on counts as one. Returns them.
std::span<const text_line_type> drop_lines_inside_code_lines(Vector<text_line_type>& lines) {
  // Without a code line this is the end, so nothing is covered and the returned span is empty.
  // remove_if moves only lines before this point, so the code lines can be read meanwhile.
  const auto first_code_line = std::ranges::find_if(lines, is_code_line);
  const auto is_covered = [&](const text_line_type& line) {
    return std::any_of(first_code_line, lines.end(), [&](const text_line_type& code_line) {
      return upright_box(code_line.corners).contains(upright_box(line.corners));
    });
  };
  const auto kept_end = std::remove_if(lines.begin(), first_code_line, is_covered);
  const auto code_lines = lines.erase(kept_end, first_code_line);
  // The span points into the list and holds only until that list changes.
  return {code_lines, lines.end()};
}

// In place of text, a code line may hold a count and then the boxes of its characters, each four
// big-endian 16-bit numbers and a flag byte.
Vector<Rect> code_char_boxes(std::string_view data) {
  constexpr size_t kCountBytes = 2;
  constexpr size_t kEntryBytes = 9;
  constexpr char kUnused = '\xFF';
  const auto number = [&](size_t at) {
    // Through uint8_t, since a signed char would spread its sign over the high byte: 00 C8 has to
    // read as 200, not as a negative number.
    return static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]);
  };
  Vector<Rect> boxes;
  if (data.size() < kCountBytes) return boxes;
  // The count is capped by the bytes present: 29 bytes hold (29 - 2) / 9 = 3 entries, even if the
  // count says 5.
  const size_t count = std::min<size_t>(number(0), (data.size() - kCountBytes) / kEntryBytes);
  for (size_t i = 0, at = kCountBytes; i < count; ++i, at += kEntryBytes) {
    if (data[at + kEntryBytes - 1] == kUnused) continue;
    boxes.push_back({number(at), number(at + 2), number(at + 4), number(at + 6)});
  }
  return boxes;
}

// `ink` is 1-bit, or empty.
Vector<run_type> code_char_runs(ImageView ink, std::span<const text_line_type> code_lines) {
  Vector<run_type> runs;
  if (ink.empty()) return runs;
  // Run coordinates are narrowed to 16 bits below, so boxes are first cut to the image and to
  // kMaxRunImageSide.
  const Rect reach = ink.bounds().clipped_to({0, 0, kMaxRunImageSide, kMaxRunImageSide});
  for (const text_line_type& line : code_lines) {
    for (const Rect& listed : code_char_boxes(line.text)) {
      const Rect box = listed.clipped_to(reach);
      for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
          const auto column = static_cast<int16_t>(x);
          // Makes one run per black pixel. A pixel in two boxes is listed twice, which does not
          // show when a fixed level is painted.
          if (is_black(ink.row(y), x)) runs.push_back({static_cast<int16_t>(y), column, column});
        }
      }
    }
  }
  return runs;
}

void paint_text(const Polarities& polarities, uint8_t text_level, std::span<const run_type> code,
                uint8_t code_level, MutableImageView image) {
  for (const Polarity& polarity : polarities) paint_members(polarity.lines, text_level, image);
  // Painted last, so a code character keeps its level where found text overlaps it.
  image_paint_runs(image, code, Rgb::gray(code_level));
}

}  // namespace

Status find_text_lines(ImageView page, find_text_settings_type settings, text_line_list_type& list,
                       const TextMarks& marks, const zone_extract_settings_type* zones) {
  Polarities polarities = {Polarity{.inverted = false}, Polarity{.inverted = true}};
  if (settings.find_mp_lines) {
    // May change min_comps_for_line, which reaches the searches below but not the caller, as
    // settings is a copy.
    EQPX_TRY(separate_polarities(page, zones, settings, polarities[0], polarities[1]));
    for (Polarity& polarity : polarities) {
      if (polarity.image.empty()) continue;
      EQPX_TRY(find_connected_regions(polarity.image, polarity.regions));
      polarity.lines = find_text_lines_in_components(polarity.image, polarity.regions, settings);
    }
    replace_lines(polarities, settings, list.lines);
  }

  // A page that is not 1-bit offers its dark image as ink. If that was not made, no code pixels
  // are marked, but covered lines are still dropped, since the argument is evaluated anyway.
  const Vector<run_type> code = code_char_runs(page.is_bitonal() ? page : polarities[0].image,
                                               drop_lines_inside_code_lines(list.lines));
  if (marks.mask) {
    *marks.mask = make_image(page.format().as_bitonal(), kWhite);
    paint_text(polarities, kBlack, code, kBlack, *marks.mask);
  }
  if (!marks.index_image.empty()) {
    paint_text(polarities, marks.component_label, code, marks.code_char_label, marks.index_image);
  }
  list.done = true;
  return Status::kOk;
}

}  // namespace eqpx

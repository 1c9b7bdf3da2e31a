#include "engine/text/recognition/recognize_text.h"

#include <array>

#include "engine/core/text.h"
#include "engine/records/network_slots.h"
#include "engine/text/recognition/gray/gray_zone.h"

namespace eqpx {
namespace {

constexpr std::string_view kGrayLineTemplate = "1:9999[A-z0-9-|/.,#:() ]";
constexpr int kBandMargin = 2;  // Pixels.
constexpr int kWideGapPercent = 150;

// The shortest of the four edges, each measured along its axis; negative if corners are crossed.
double shortest_edge(const tetragon_type& corners) {
  return std::min(
      {corners.top_right.x - corners.top_left.x, corners.bottom_right.x - corners.bottom_left.x,
       corners.bottom_left.y - corners.top_left.y, corners.bottom_right.y - corners.top_right.y});
}

bool is_wanted(const text_line_type& line, const rec_text_settings_type& settings) {
  return settings.do_recognition_mp && line.kind == LineKind::kMachinePrint;
}

Status recognize_bitonal_text_lines(text_line_list_type& list, ImageView page,
                                    const rec_text_settings_type& settings) {
  for (text_line_type& line : list.lines) {
    if (shortest_edge(line.corners) < 0) return return_error(Status::kImageProcessing);
    if (is_wanted(line, settings)) EQPX_TRY(recognize_text_line_bitonal(line, page));
  }
  return Status::kOk;
}

// Inverted text is seldom dark enough for the thresholds that will be tried.
void darken_pale_ink(Image& band) {
  constexpr int kPaleLevel = 65;
  std::array<int64_t, 256> histogram{};
  const int width = band.width();
  for (int y = 0; y < band.height(); ++y) {
    for (uint8_t level : std::span(band.row(y), width)) ++histogram[level];
  }
  int ink_level = 0;
  for (int64_t rest = band.bounds().area() / 98; (rest -= histogram[ink_level]) >= 0;) ++ink_level;
  if (ink_level < kPaleLevel) return;
  for (int y = 0; y < band.height(); ++y) {
    for (uint8_t& level : std::span(band.row(y), width)) level = clamp_to_byte(level - ink_level);
  }
}

void prepare_as_free_text(text_line_type& line, int band_height) {
  line.field_template = kGrayLineTemplate;
  line.label.clear();
  line.net_index = char_slot::kGeneric;
  line.candidate_pass = line.multi_threshold_done = line.bold_strokes = line.fixed_pitch = false;
  line.keep_wide_spaces = true;
  line.expected_char_height = band_height;
  line.space_cut_percent = kWideGapPercent;
  // A gap set by the caller stands: at the wide one no gap between words would read as a space.
  if (line.space_gap_percent == 0) line.space_gap_percent = kWideGapPercent;
  if (line.stroke_width == 0) line.stroke_width = std::max(band_height / 5, 1);
}

Status read_gray_line(text_line_type& line, ImageView page) {
  const tetragon_type corners = line.corners;
  const bool inverted = line.inverted;
  const Rect area =
      Rect{truncate(corners.top_left.x), truncate(corners.top_left.y),
           round_half_up(corners.bottom_right.x), round_half_up(corners.bottom_left.y)}
          .widened(kBandMargin, kBandMargin)
          .clipped_to(page.bounds());
  Image band;
  EQPX_TRY(image_create_from_rect(page, area, band));
  if (inverted) {
    invert_image(band, band);
    if (band.is_gray()) darken_pale_ink(band);
  }
  prepare_as_free_text(line, band.height());
  Image composed;
  const Status status = recognize_gray_text_zone(GrayWeights{}, true, line, composed, band);
  line.corners = corners;
  line.inverted = inverted;
  for (tetragon_type& box : line.char_boxes) tetragon_translate(box, area.left, area.top);
  for (text_word_type& word : line.words) tetragon_translate(word.corners, area.left, area.top);
  return status;
}

// Texture tends to read as thin characters, so a line made of those has to be surer.
bool reads_as_text(const text_line_type& line) {
  int count = 0;
  int thin = 0;
  double confidence = 0;
  for (size_t i = 0; i < line.text.size(); ++i) {
    if (line.text[i] == ' ') continue;
    ++count;
    thin += is_one_of(line.text[i], ".,-:;ijg#\\l1/");
    confidence += line.char_conf[i];
  }
  return count > 0 && confidence / count >= (thin * 100 / count > 74 ? 0.25 : 0.15);
}

Status recognize_gray_text_lines(text_line_list_type& list, ImageView page,
                                 const rec_text_settings_type& settings) {
  if ((settings.direction & 1) == 0) return Status::kOk;
  for (auto line = list.lines.begin(); line != list.lines.end();) {
    if (shortest_edge(line->corners) <= 0) return return_error(Status::kImageProcessing);
    const bool readable =
        is_wanted(*line, settings) && line->direction == LineDirection::kHorizontal;
    if (readable) EQPX_TRY(read_gray_line(*line, page));
    line = readable && !reads_as_text(*line) ? list.lines.erase(line) : line + 1;
  }
  return Status::kOk;
}

}  // namespace

Status recognize_text_lines(text_line_list_type& list, ImageView page,
                            const rec_text_settings_type& settings) {
  return page.is_bitonal() ? recognize_bitonal_text_lines(list, page, settings)
                           : recognize_gray_text_lines(list, page, settings);
}

}  // namespace eqpx

/*
 * Turns the grown box of an ID-card field into the box of its content. Portraits go to the photo
 * search, signatures keep their box, and text is cut from the page, made gray and handed to the
 * line search with hints drawn from the field template. That search answers in coordinates of the
 * cut, so its result is shifted back to the page before it replaces the box.
 */
#include "engine/zones/id_card/field_location.h"

#include "engine/imaging/tone/convert.h"
#include "engine/records/network_slots.h"
#include "engine/zones/common/ink_emphasis.h"
#include "engine/zones/id_card/field_lines.h"
#include "engine/zones/id_card/photo.h"

namespace eqpx {
namespace {

constexpr std::string_view kDashItem = "1:1[-]";
constexpr std::string_view kSmallLetters = "aemnr\xE6\x9C\xBF\xA1\xAB\xBB";
constexpr std::string_view kDescenderLetters = "gjpqy,";

// Semicolons part the items of a template, so the dash item is sought as the whole template, then
// as first, middle and last item. "1:1[-];2:3[0-9]" passes as the first item, "1:2[-]" fails.
bool admits_lone_dash(std::string_view pattern) {
  if (pattern == kDashItem || pattern.starts_with(String(kDashItem) + ";")) return true;
  if (pattern.find(String(";") + String(kDashItem) + ";") != std::string_view::npos) return true;
  const size_t last = pattern.rfind(';');
  return last != std::string_view::npos && pattern.substr(last + 1) == kDashItem;
}

bool admits_descenders(std::string_view pattern) {
  if (pattern.find_first_of(kDescenderLetters) != std::string_view::npos) return true;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // An item that ends without a bracketed set counts as well: "1:2[0-9];3:4[0-9]" gives false
    // here, "1:2;3:4[0-9]" true.
    if (pattern[i] == ';' && (i == 0 || pattern[i - 1] != ']')) return true;
  }
  return false;
}

}  // namespace

Status locate_card_field(const FieldSearch& search, const Rect& reference, int expected_line_height,
                         Image* binarized, const zone_settings_type& zone, GrownBox& grown) {
  const zone_line_settings_type& line = zone.lines.front();
  if (line.field_type == "PHOTO") {
    Rect box = grown.box;
    EQPX_TRY(locate_photo(search.store, search.bag, search.page, zone, box));
    grown = {box, box.width(), box.height()};
    return Status::kOk;
  }
  if (line.field_type == "SIGNATURE") return Status::kOk;

  Image cut;
  EQPX_TRY(image_create_from_rect(search.page, grown.box, cut));
  int rg = zone.delta_rg.median, rb = zone.delta_rb.median, gb = zone.delta_gb.median;
  if (zone.invert) {
    copy_inverted_pixels(cut, cut);
    rg = rb = gb = 0;
  }
  const ink_emphasis_type ink = choose_ink_emphasis(rg, rb, gb, zone.penalty_coe);
  Image gray;
  EQPX_TRY(zone.penalty_coe != 0 ? convert_to_gray_with_ink_emphasis(nullptr, &gray, cut, ink)
                                 : convert_to_gray_with_ink_emphasis(&gray, nullptr, cut, ink));

  const std::string_view pattern = line.field_template;
  const bool latin_marks = line.net_index == char_slot::kLatinGeneric;
  // Page positions become offsets into the cut: a grown box from column 100 to 400 around a
  // reference from 112 to 380 gives left_start 12 and right_margin 20.
  const FieldLineRequest request{
      .store = search.store,
      .bag = search.bag,
      .accents = latin_marks,
      .descenders = admits_descenders(pattern) || latin_marks,
      .use_recognition = line.min_latin_perc > 0,
      .left_start = reference.left - grown.box.left,
      .top_start = reference.top - grown.box.top,
      .right_margin = grown.box.right - reference.right,
      .bottom_margin = grown.box.bottom - reference.bottom,
      .line_height = expected_line_height,
      .ink = ink,
      .accept_dashes = admits_lone_dash(pattern),
      .low_min_height = pattern.find_first_of(kSmallLetters) != std::string_view::npos};
  FieldLine found;
  EQPX_TRY(locate_id_card_text_lines(request, cut, gray, binarized, found));
  // In this mode `found` still holds its zeros, and going on would collapse the box to its own top
  // left corner.
  if (binarized) return Status::kOk;
  const Rect box = grown.box;
  grown.box = {box.left + found.left, box.top + found.top, box.left + found.right,
               box.top + found.bottom};
  grown.width = grown.box.width();
  grown.height = grown.box.height();
  return Status::kOk;
}

}  // namespace eqpx

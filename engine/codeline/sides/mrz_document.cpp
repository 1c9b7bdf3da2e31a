/*
 * Locates the document around a machine-readable zone by fitting known document formats to the
 * lines seen in the image. The text first narrows down the formats, then the last two text lines
 * give a frame of reference, and a search in that frame yields three chosen sides, several
 * possible tops and the corners predicted for each format. Every top is tried with every format,
 * and the combination whose shape agrees best wins. Two kinds of laminated card then have their
 * sides moved outward before the result is written to the record.
 */
#include "engine/codeline/sides/mrz_document.h"

#include <cmath>

#include "engine/codeline/sides/laminated_cards.h"
#include "engine/codeline/sides/side_mask.h"
#include "numeric/distance.h"
#include "numeric/side_frame.h"

namespace eqpx {
namespace sidesearch {
namespace {

constexpr double kLeastSidePixels = 24;

// The outline and the corners describe the same shape twice, so a step that changes one has to
// bring the other into line.
struct Document {
  Outline outline{};
  tetragon_type corners{};
  MrzFormat format;
};

// A side that lies wholly outside the image is put on its border.
void keep_in_image(ImageView image, Document& document) {
  for (Side side : kAllSides) {
    const Line border = border_line(image, side);
    const auto is_outside = [&](Position corner) {
      // On a near side, outside means before the border; on a far side it means on the border or
      // beyond it.
      return (across(side, corner) < border.offset) == is_near(side);
    };
    if (!std::ranges::all_of(side_ends(document.corners, side), is_outside)) continue;
    at(document.outline, side) = border;
    // All four corners are tested, not just the two of this side, and later sides see the corners
    // already moved.
    for (auto corner : kCorners) {
      if (is_outside(document.corners.*corner))
        across(side, document.corners.*corner) = border.offset;
    }
  }
}

// How far three corners are from those predicted, once the mean shift is taken out.
double shape_error(const tetragon_type& corners, const tetragon_type& predicted) {
  constexpr std::array kCompared = {&tetragon_type::top_left, &tetragon_type::bottom_left,
                                    &tetragon_type::bottom_right};
  const auto shift_of = [&](auto corner) {
    return Position{(corners.*corner).x - (predicted.*corner).x,
                    (corners.*corner).y - (predicted.*corner).y};
  };
  // Taking out the mean makes a plain displacement cost nothing. Horizontal shifts of 10, 10 and
  // 13 pixels have a mean of 11 and give an error of 1 + 1 + 2 = 4.
  Position mean{};
  for (auto corner : kCompared) {
    mean.x += shift_of(corner).x / kCompared.size();
    mean.y += shift_of(corner).y / kCompared.size();
  }
  double error = 0;
  for (auto corner : kCompared) error += length_of(shift_of(corner), mean);
  return error;
}

// The top side, and the format, that agree best with the other three sides.
std::optional<Document> choose_document(ImageView image, std::span<const MrzFormat> formats,
                                        const MrzSides& found) {
  std::optional<Document> best;
  double least_error = 999999.9;
  for (size_t i = 0; i < formats.size(); ++i) {
    for (Line top : found.candidates.top) {
      Document document = {.outline = found.chosen, .format = formats[i]};
      document.outline.top = top;
      document.corners = corners_from_side_lines(document.outline);
      keep_in_image(image, document);
      // The predictions are stored in the order of the formats, so one index serves both. On equal
      // errors the earlier combination stays, and an error that is not a number never wins, which
      // can leave no document at all.
      const double error = shape_error(document.corners, found.predictions[i]);
      if (error < least_error) least_error = error, best = document;
    }
  }
  return best;
}

bool is_large_enough(const tetragon_type& corners) {
  return std::ranges::all_of(kAllSides, [&](Side side) {
    // The difference is signed, so a side whose ends have changed places fails as well as one that
    // is too short.
    const std::array<Position, 2> ends = side_ends(corners, side);
    return along(side, ends[1]) - along(side, ends[0]) > kLeastSidePixels;
  });
}

void recognise_german_card(mrz_info_type& info) {
  const std::string_view first_line = text_in(info.lines[0].text);
  if (info.line_count == kTwoLineCard.line_count &&
      count_of(first_line) == kTwoLineCard.line_length && first_line.starts_with("IDD<<")) {
    // The copy writes no terminator, so it is added at the position that copy returns. The name
    // has 15 characters, so the field needs room for 16.
    info.document_kind[kGermanIdCard.copy(info.document_kind, kGermanIdCard.size())] = '\0';
  }
}

Status apply_kind_rules(ImageView image, const MrzFrame& frame, const MrzSides& found,
                        std::string_view kind, Document& document) {
  if (kind == kGermanIdCard) {
    widen_german_card(found, document.format, document.outline);
  } else if (kind == kFrenchIdCard) {
    widen_french_card(image, frame, found, document.format, document.outline);
  } else {
    return Status::kOk;
  }
  // The widening moves only the lines, so the corners are computed again from them.
  return failed(enclose(document.outline, document.corners)) ? Status::kImageProcessing
                                                             : Status::kOk;
}

void report(const Document& document, mrz_info_type& info, tetragon_sides_type& equations) {
  info.document = document.corners;
  info.document_height = document.format.height;
  info.document_width = document.format.width;
  for (Side side : kAllSides) {
    const Line line = at(document.outline, side);
    at(equations, side) = {0, line.slope, line.offset, line.offset};
  }
}

Status find_document(ImageView image, const mrz_settings_type& settings,
                     std::span<const MrzChars> lines, mrz_info_type& info,
                     tetragon_sides_type& equations) {
  const std::optional<Line> lower = fit_text_line(lines.back());
  if (!lower) return Status::kOk;
  const Vector<MrzFormat> formats = narrow_down_formats(info);
  if (formats.empty()) return Status::kOk;

  MrzFrame frame;
  MrzSides found;
  // The first format can speak for all, since formats with the same line count and length share
  // their line spacing here.
  EQPX_TRY(build_mrz_frame(lines, *lower, formats[0].line_spacing, frame));
  EQPX_TRY(search_mrz_sides(image, settings, frame, formats, found));
  std::optional<Document> document = choose_document(image, formats, found);
  if (!document) return Status::kOk;

  info.document_found = is_large_enough(document->corners);
  if (info.document_found) {
    // This must precede the kind rules, which read the kind that it may write.
    recognise_german_card(info);
    EQPX_TRY(apply_kind_rules(image, frame, found, text_in(info.document_kind), *document));
  }
  // The outline is reported even if it was too small to count as found.
  report(*document, info, equations);
  return Status::kOk;
}

}  // namespace
}  // namespace sidesearch

Status analyze_mrz_document(ImageView image, const mrz_settings_type& settings,
                            std::span<const MrzChars> lines, mrz_info_type& info,
                            tetragon_sides_type& sides) {
  // Set before any check, so that every early return leaves the whole image as the document.
  info.document = corners_of(image.bounds());
  for (Side side : kAllSides) {
    const double last = image.extent(axis_of(side)) - 1;
    at(sides, side) = {0, 0, last, last};
  }
  if (!sidesearch::has_color_pixels(image)) return return_error(Status::kBadChannel);
  const size_t length = sidesearch::text_in(info.lines[0].text).size();
  if (length != 30 && length != 36 && length != 44) return return_error(Status::kBadFieldTemplate);
  // The frame is built from the last two lines, so a single line is not enough.
  if (info.line_count < 2 || info.line_count > count_of(lines)) return Status::kOk;

  // Every line counts as long as the first; what it lacks is missing.
  Vector<MrzChars> zone(lines.begin(), lines.begin() + info.line_count);
  // Upper and lower characters are later paired by index, which requires equal lengths. The zone
  // is a copy, so the caller's lines stay unchanged.
  for (MrzChars& line : zone) line.resize(length);
  return sidesearch::find_document(image, settings, zone, info, sides);
}

}  // namespace eqpx

/*
 * Locates the zone's lines, reads them, fits them to a layout, checks their fields and, on
 * request, searches for the document around them. The record is both request and answer: its
 * requests are copied out, then it is reset to "no zone", and it is filled in only once lines have
 * been read. A record from an earlier call with `found` at 1 narrows the next search to the
 * surroundings of its first line and supplies the thresholds, so the same record can be passed
 * again for the next image.
 */
#include "engine/codeline/mrz/find_mrz_info.h"

#include <cstring>

#include "engine/codeline/band/band_direction.h"
#include "engine/codeline/mrz/document_search.h"
#include "engine/codeline/mrz/field_rules.h"
#include "engine/codeline/mrz/layout.h"
#include "engine/codeline/mrz/line_cleanup.h"
#include "engine/codeline/mrz/line_reader.h"
#include "engine/codeline/mrz/line_search.h"
#include "engine/core/runs.h"
#include "engine/core/text.h"
#include "engine/records/network_slots.h"

namespace eqpx {
namespace {

using namespace codeline;

constexpr int kMinLineCapacity = 60;  // A passport's line, with room to shift it.
constexpr int kKeptPasses = 5;        // Of boxes, over all thresholds, per line capacity.

// The inverse of store_thresholds: the record keeps the last threshold in a field of its own,
// apart from the array.
MrzThresholds stored_thresholds(const mrz_info_type& info) {
  MrzThresholds thresholds;
  std::ranges::copy(info.thresholds, thresholds.begin());
  thresholds.back() = static_cast<uint8_t>(info.last_threshold);
  return thresholds;
}

void store_thresholds(const MrzThresholds& thresholds, mrz_info_type& info) {
  std::copy_n(thresholds.begin(), std::size(info.thresholds), info.thresholds);
  info.last_threshold = thresholds.back();
}

void store_line(const MrzLine& line, mrz_line_info_type& record) {
  // Clearing first leaves zeros after the last character, so nothing of a longer earlier text
  // remains.
  record = {};
  record.start_x = line.start.x, record.start_y = line.start.y;
  record.end_x = line.end.x, record.end_y = line.end.y;
  record.band_found = line.band_found;
  record.tetragon = line.tetragon;
  for (int i = 0; i < line.length(); ++i) {
    record.text[i] = line.chars[i].best_char;
    record.second_choice[i] = line.chars[i].second_char;
    record.confidence[i] = line.chars[i].confidence;
  }
}

// What stands in the record until a zone has been read.
void store_no_zone(ImageView image, const mrz_settings_type& settings, mrz_info_type& info) {
  // Entries past the later counts keep these zeros, as store_zone writes only the results and
  // lines it has.
  info.found = info.mrz_found = info.document_found = info.line_count = info.check_count = 0;
  std::ranges::fill(info.check_results, 0);
  std::ranges::fill(info.lines, mrz_line_info_type{});
  // With no zone known, the first line spans the image from corner to corner.
  info.lines[0].end_x = image.width();
  info.lines[0].end_y = image.height();
  info.orientation = EQPX_BAND_UNDECIDED;
  info.resolution = 0;
  store_thresholds(settings.mrz_thr, info);
}

// Gives the lines their layout, checks their fields and stores the outcome.
void store_zone(MrzLines& lines, mrz_info_type& info) {
  // The length is bounded because a kind that fills its field need not end in a zero.
  const std::string_view asked(info.document_kind, strnlen(info.document_kind, EQPX_MRZ_KIND_SIZE));
  // The layout comes before the field rules, which address characters by fixed positions.
  const std::string_view kind = align_mrz_layout(lines, asked, info.orientation);
  // `asked` is a view into this very field, so the field is written only when the view is empty. A
  // kind that the caller gave stays as it is.
  if (asked.empty()) copy_text(info.document_kind, kind);
  const CheckResults results = apply_mrz_field_rules(lines, kind, info.repair_check_digits == 1);
  std::copy(results.begin(), results.end(), info.check_results);
  info.check_count = count_of(results);
  for (int i = 0; i < count_of(lines); ++i) store_line(lines[i], info.lines[i]);
  info.line_count = count_of(lines);
  info.found = info.mrz_found = 1;
}

// `request` receives the orientation and the resolution.
Status read_located_lines(const CandidateFinder& finder, const ZoneLocation& zone,
                          const mrz_settings_type& settings, mrz_info_type& request,
                          MrzLines& lines) {
  // Runs parallel to zone.lines: the first loop selects the boxes and the second reads them.
  Vector<LineSelection> on_line;
  DirectionScores scores;
  for (const BandLine& centre : zone.lines) {
    on_line.push_back(select_band_char_boxes(finder.first(), centre, zone.max_distance,
                                             settings.mrz_min_num_char));
    // Without detection, the orientation that came with the request stands.
    if (request.detect_orientation != 1) continue;
    EQPX_TRY(
        read_band_chars(char_slot::kMrz, finder.image(), on_line.back().chars, centre, scores));
    // The scores are shared by the lines, and the decision after the last line is the one that
    // counts.
    request.orientation = scores.orientation(centre.axis);
  }
  // Built only after the loop above, so that every line is read with the same, final orientation.
  const ZoneReading reading{finder.image(), finder.first(), finder.second(), settings, request};
  for (int i = 0; i < count_of(zone.lines); ++i) {
    EQPX_TRY(read_mrz_line(reading, zone.lines[i], on_line[i], lines.emplace_back(),
                           request.resolution));
  }
  return clean_up_mrz_lines(finder.image(), request.orientation, lines);
}

Status read_mrz_lines(ImageView image, const mrz_settings_type& settings, mrz_info_type& info,
                      MrzLines& lines) {
  // The copy must be taken before the reset, which wipes the orientation, the thresholds and the
  // known line that are needed below.
  mrz_info_type request = info;
  store_no_zone(image, settings, info);
  // An orientation is taken over only from a record that claims a zone.
  if (request.found == 0) request.orientation = EQPX_BAND_UNDECIDED;

  MrzThresholds thresholds = settings.mrz_thr;
  std::optional<linear_tetragon_sides_type> corridor;
  // A corridor needs a real line. The one that store_no_zone writes has `line_count` 0 and does
  // not count.
  if (request.found == 1 && request.line_count > 0) {
    const mrz_line_info_type& known = request.lines[0];
    corridor = corridor_around({known.start_x, known.start_y}, {known.end_x, known.end_y}, image);
    thresholds = stored_thresholds(request);
  }
  // Applied last, so that it works on stored thresholds as well as on those of the settings.
  if (request.suppress_background == 1) thresholds = thresholds_below_background(thresholds);

  CandidateFinder finder(image, mrz_fonts(image, settings), corridor, kKeptPasses);
  ZoneLocation zone;
  EQPX_TRY(locate_mrz_lines(finder, thresholds, settings.mrz_min_num_char, zone));
  EQPX_TRY(read_located_lines(finder, zone, settings, request, lines));
  // The record still says that no zone was found, and that is a success.
  if (lines.empty()) return Status::kOk;

  // Must be set before store_zone, which passes the orientation on to the layout.
  info.orientation = request.orientation;
  info.resolution = request.resolution;
  store_zone(lines, info);
  // Replaces the thresholds that the reset wrote; the next call with this record starts from them.
  store_thresholds(zone.next_thresholds, info);
  return Status::kOk;
}

}  // namespace

Status find_mrz_info(ImageView image, const mrz_settings_type& settings, mrz_info_type& info,
                     tetragon_sides_type& sides) {
  // Both refusals come before the first write, so the record and the sides are then unchanged.
  if (std::max(image.width(), image.height()) > kMaxRunImageSide) {
    return return_error(Status::kBadWidthHeight);
  }
  if (settings.mrz_max_num_char < kMinLineCapacity) return return_error(Status::kImageParam);

  for (Side side : kAllSides) {
    const double last = image.extent(axis_of(side)) - 1;
    at(sides, side) = {0, 0, last, last};
  }
  // Must come before the reading, which resets `found`. An earlier zone makes the whole image the
  // provisional document; otherwise the document is empty.
  info.document = info.found == 0 ? tetragon_type{} : corners_of(image.bounds());
  // Requests imply one another in this order: finding the document needs the zone, and the zone
  // needs both orientation and characters.
  if (info.find_document == 1) info.read_mrz = 1;
  if (info.read_mrz == 1) info.detect_orientation = info.read_characters = 1;
  settle_resolution(image, 60, 45);

  MrzLines lines;
  EQPX_TRY(read_mrz_lines(image, settings, info, lines));
  if (lines.empty() || info.find_document != 1) return Status::kOk;
  return find_document_around(image, settings, lines, info, sides);
}

}  // namespace eqpx

/*
 * Takes a code line from candidate boxes to text in stages: search, location and resolution, band
 * edges, and at last the reading of a straightened strip. Results are reset before the search and
 * then stored stage by stage, so stopping early leaves what is known so far. If the strip turns
 * out to hold no usable row of characters, even the location is withdrawn. A line found by an
 * earlier call narrows the search to a corridor around it.
 */
#include "engine/codeline/cheque/read_code_line.h"

#include "engine/codeline/band/band_binarize.h"
#include "engine/codeline/band/band_direction.h"
#include "engine/codeline/cheque/assembly.h"
#include "engine/codeline/cheque/code_line_cells.h"
#include "engine/codeline/cheque/code_line_marks.h"
#include "engine/codeline/cheque/code_line_search.h"
#include "engine/records/network_slots.h"
#include "engine/rectify/page_geometry.h"

namespace eqpx::codeline {
namespace {

constexpr double kHeightToPitch = 0.9;
constexpr double kEndInset = 2;  // Character heights.
constexpr int kKeptPasses = 7;   // Of boxes, over all thresholds, per pass capacity.

constexpr BandFont kMicrFont{
    .slot = char_slot::kMicr, .min_height = 0.8, .min_width = 1.0 / 3, .usual_max_width = 8.0 / 9};

// Holds references, so its const methods can write the results, and the caller's records have to
// outlive it.
struct CodeLineReader {
  ImageView image;
  const check_settings_typeQPX& settings;
  check_info_type& info;
  code_line_band_type& band;

  void store_ends(const PointPair& ends) const {
    info.start_x = ends[0].x, info.start_y = ends[0].y;
    info.end_x = ends[1].x, info.end_y = ends[1].y;
  }

  // Serves both as the state before the search and to take back a line that was already stored.
  // The thresholds return to the order of the settings, so that a next call starts afresh.
  void store_no_line() const {
    info.found = info.dpi = info.band_sides_found = 0;
    info.position = EQPX_BAND_UNDECIDED;
    store_ends({});
    std::ranges::copy(settings.check_micr_thr, info.thresholds);
    band = {};
  }

  // Stores what the boxes alone tell: the line's ends, its resolution and which way up it is.
  Status store_location(const CodeLineLocation& location) const {
    const BandLine& line = location.line;
    const auto along = [&](const Rect& box) { return oriented(line.axis, centre_pixel(box)).x; };
    // The characters may come in any order, since the ends are picked by position along the line.
    // There must be at least one, or the iterators could not be dereferenced.
    const Rect& first = *std::ranges::min_element(location.chars, {}, along);
    const Rect& last = *std::ranges::max_element(location.chars, {}, along);
    double height = mean_size(location.chars);
    EQPX_TRY(
        band_profile_height(image, location.candidates, line, along(first), along(last), height));
    // Without this request the position stays undecided, as store_no_line left it.
    if (info.find_orientation == 1) {
      DirectionScores scores;
      EQPX_TRY(read_band_chars(kMicrFont.slot, image, location.chars, line, scores));
      info.position = scores.orientation(line.axis);
    }
    const auto centre = [](const Rect& box) {
      return double_point_type{1.0 * centre_pixel(box).x, 1.0 * centre_pixel(box).y};
    };
    store_ends({centre(first), centre(last)});
    std::ranges::copy(location.next_thresholds, info.thresholds);
    info.found = 1;
    // The printed height is fixed, so the height in pixels gives the resolution: twice the pixels
    // mean twice the dpi.
    info.dpi = round_half_up(height / kCodeLineCharHeightInches);
    band.slope = line.slope;
    band.offset = line.offset;
    band.char_height = height;
    return Status::kOk;
  }

  // The ends of the band can be trusted only if the line is valid.
  Status tighten_band(const BandGeometry& geometry, const BandStrip& strip,
                      const CodeLineChars& chars) const {
    Vector<tetragon_type> places;
    EQPX_TRY(mark_code_line_chars(strip, chars, settings.check_min_num_micr, band, places));
    if (places.empty()) return Status::kOk;
    const bool valid = info.code_line_valid == 1;
    // A copy, so that the band keeps its former sides and outline if no corners can be found.
    tetragon_sides_type sides = geometry.sides;
    for (Side side : kAllSides) {
      // The sides that run along the band are moved in any case, its two ends only for a valid
      // line.
      if (valid || axis_of(side) == geometry.axis)
        at(sides, side) = side_around(sides, side, places);
    }
    tetragon_type outline;
    EQPX_TRY(find_tetragon_corners_from_sides(image.width(), image.height(), sides,
                                              SideOffset::kFitted, outline));
    band.band_sides = sides;
    band.band_tetragon = outline;
    if (valid) store_ends(band_ends(geometry.axis, outline));
    return Status::kOk;
  }

  Status read_text(const BandGeometry& geometry) const {
    BandStrip strip;
    EQPX_TRY(straighten_band(image, geometry, strip));
    Image bitonal;
    EQPX_TRY(binarize_band_image(strip.picture, std::nullopt, strip.quarter_turns, bitonal));
    std::optional<BandComponents> found;
    EQPX_TRY(find_band_components(bitonal,
                                  {kMicrFont, strip.char_height, strip.tolerance,
                                   settings.check_min_num_micr, settings.check_max_num_micr},
                                  found));
    // Too few components in the strip mean that the boxes were no code line after all. That counts
    // as not found, not as a failure.
    if (!found) {
      store_no_line();
      return Status::kOk;
    }
    // Only the ratio of the printed sizes matters here, so the rounded dpi does not come in: if
    // the pitch were 1.1 times the height, a median height of 20 pixels would give 22.
    const double pitch = found->median_height * kCodeLinePitchInches / kCodeLineCharHeightInches;
    CodeLineChars chars;
    // The box is kept beside the reading, because tighten_band has to map it back into the image.
    for (const Cell& cell : split_code_line_cells(bitonal, *found, pitch)) {
      chars.push_back({read_cell(bitonal, kMicrFont.slot, cell, strip.char_height), cell.box});
    }
    // Has to come before tighten_band, which goes by `code_line_valid` and by the characters as
    // they stand after assembly.
    assemble_code_line(chars, RoutingCheck{settings.check_micr_transit_validation_type}, info);
    return forgive_geometry(tighten_band(geometry, strip, chars));
  }

  Status read(const CodeLineLocation& location) const {
    EQPX_TRY(store_location(location));
    BandGeometry geometry;
    if (info.find_band_sides == 1) {
      const Status status = build_band_geometry(image,
                                                {.line = location.line,
                                                 .orientation = info.position,
                                                 .boxes = location.candidates,
                                                 .small = {},
                                                 .tolerance = location.tolerance,
                                                 .end_inset = kEndInset,
                                                 .height_to_pitch = kHeightToPitch},
                                                geometry);
      // Noted before the return below, so that a partial fit still reports that it found some
      // edges.
      info.band_sides_found = geometry.extent != BandGeometry::kNoEdges;
      // With any edge missing the work ends here: the location stays stored, but the band gets no
      // outline and nothing is read.
      if (geometry.extent != BandGeometry::kComplete) return status;
    }
    // Derived from the rounded dpi, so that the two agree: were the printed height 0.1 inches,
    // 20.03 pixels would give 200 dpi and come back as 20.
    band.char_height = info.dpi * kCodeLineCharHeightInches;
    band.band_sides = geometry.sides;
    band.band_tetragon = geometry.tetragon;
    // Reading needs the geometry built above, so `read_text` has to come with `find_band_sides`,
    // as find_check_info sees to.
    return info.read_text == 1 ? read_text(geometry) : Status::kOk;
  }
};

}  // namespace

Status read_code_line(ImageView image, const check_settings_typeQPX& settings,
                      check_info_type& info, code_line_band_type& band) {
  CodeLineSearch search{settings.check_micr_thr, info.search_both_directions != 0,
                        settings.check_min_num_micr};
  std::optional<linear_tetragon_sides_type> corridor;
  // The stored thresholds are in order of success, so the first pass has the best chance to show
  // the whole line.
  if (info.found == 1) {
    corridor = corridor_around({info.start_x, info.start_y}, {info.end_x, info.end_y}, image);
    std::ranges::copy(info.thresholds, search.thresholds.begin());
  }
  CandidateFinder finder(image, code_line_font(image, settings), corridor, kKeptPasses);
  const CodeLineReader reader{finder.image(), settings, info, band};
  // Only now may `info` be reset, as the corridor and the thresholds were taken from it above.
  reader.store_no_line();
  CodeLineLocation location;
  EQPX_TRY(locate_code_line(finder, search, location));
  return location.chars.empty() ? Status::kOk : reader.read(location);
}

}  // namespace eqpx::codeline

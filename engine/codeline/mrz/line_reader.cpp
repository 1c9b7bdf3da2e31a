/*
 * Takes one line from its candidate boxes to characters with places in the image. read_mrz_line
 * measures the line, derives the resolution and builds the band around it; the request flags
 * decide how far it goes. read_band does the rest in order: straighten, binarize, cut into cells,
 * classify, and map back to the image. A line that yields nothing on the way is no error: it
 * returns kOk with what has been filled in so far.
 */
#include "engine/codeline/mrz/line_reader.h"

#include "engine/codeline/band/band_binarize.h"
#include "engine/codeline/band/band_strip.h"
#include "engine/codeline/mrz/char_edits.h"
#include "engine/codeline/mrz/line_cells.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/rectify/page_geometry.h"
#include "engine/text/network/alphabets.h"

namespace eqpx::codeline {
namespace {

constexpr double kCharHeightInches = 0.1;
constexpr double kHeightToPitch = 1.0;
constexpr int kBinarizeLevel = 4;
constexpr int kMaxLineCells = 240;  // With the fillers that alignment adds, the texts hold them.
constexpr double kSameCharOverlap = 0.5;

constexpr BandFont kMrzFont{
    .slot = char_slot::kMrz, .min_height = 0.75, .min_width = 0.30, .usual_max_width = 0.85};

// Mean sizes on one line.
struct CharSizes {
  double ordinary = 0;
  double filler = 0;
};

// Odd-sized boxes count only if they are fillers. Where one kind is missing the other stands in,
// so ordinary / filler is 1 on a line without fillers.
CharSizes measure_sizes(const LineSelection& on_line, BandBoxes known_fillers) {
  Vector<band_box_type> ordinary;
  Vector<band_box_type> fillers;
  for (const band_box_type& box : on_line.chars) {
    (is_centred_in_any(box, known_fillers) ? fillers : ordinary).push_back(box);
  }
  const double size = mean_size(ordinary.empty() ? fillers : ordinary);
  for (const band_box_type& box : on_line.odd_sized) {
    if (is_centred_in_any(box, known_fillers)) fillers.push_back(box);
  }
  return {size, fillers.empty() ? size : mean_size(fillers)};
}

// A third of the boxes' median size, in whole pixels.
double size_tolerance(BandBoxes boxes) {
  // A median of 23 gives 8.
  return boxes.size() < 2 ? 0 : (median_size(boxes) + 1) / 3;
}

Rect extent_of_centres(BandBoxes boxes) {
  Rect extent;
  for (const Rect& box : boxes) {
    const Point p = centre_pixel(box);
    const Rect centre{p.x, p.y, p.x, p.y};
    // The empty start is replaced, not joined, so its default coordinates have no part in the
    // result.
    extent = extent.empty() ? centre : extent.united_with(centre);
  }
  return extent;
}

Status binarize_strip(const ZoneReading& zone, Axis axis, BandStrip& strip, Image& band) {
  const bool suppress = zone.request.suppress_background == 1;
  if (suppress) {
    int total = 0;
    // There is at least one candidate to average over, because read_mrz_line gives up earlier on a
    // line without characters.
    for (const band_box_type& box : zone.chars) total += box.threshold;
    suppress_band_background(strip.picture, axis, total / count_of(zone.chars));
  }
  EQPX_TRY(binarize_band_image(strip.picture, kBinarizeLevel, strip.quarter_turns, band));
  // segment_mrz_line cuts the band leniently under this same flag because the ink is thickened
  // here, so the two have to change together.
  if (suppress) dilate_black_3x3(band);
  return Status::kOk;
}

Status segment_mrz_line(const ZoneReading& zone, const BandStrip& strip, ImageView band,
                        Vector<Cell>& cells) {
  const mrz_settings_type& settings = zone.settings;
  std::optional<BandComponents> found;
  EQPX_TRY(find_band_components(band,
                                {kMrzFont, strip.char_height, strip.tolerance,
                                 settings.mrz_min_num_char, settings.mrz_max_num_char},
                                found));
  // Without cells there are no characters, and outline_chars then leaves the band's own tetragon
  // in place.
  if (!found) return Status::kOk;
  cells = split_mrz_line_cells(band, *found, found->median_height / kHeightToPitch,
                               zone.request.suppress_background == 1);
  // Drops cells from the right and never adds any: with a setting of 100, 110 cells become 99. The
  // setting has to be at least 1, since a size cannot be negative.
  cells.resize(std::min({count_of(cells), settings.mrz_max_num_char - 1, kMaxLineCells}));
  return Status::kOk;
}

MrzChars classify_mrz_line_chars(ImageView band, std::span<const Cell> cells, double char_height) {
  MrzChars chars(cells.size());
  for (int i = 0; i < count_of(cells); ++i) {
    const CellReading reading = read_cell(band, kMrzFont.slot, cells[i], char_height);
    mrz_char_type& c = chars[i];
    c.box = cells[i].box;
    c.best_char = reading.best_char;
    c.second_char = reading.second_char;
    c.best_score = reading.best_score;
    c.second_score = reading.second_score;
    // The margin is taken from the record itself, so the scores have to be stored first.
    c.confidence = confidence_digit(c.margin());
    for (int output = 0; output < reading.scores.size(); ++output) {
      // `output` also indexes the slot's alphabet, which puts each score under its character.
      // Negative scores are stored as 0.
      class_score(c, kCharAlphabets[kMrzFont.slot][output]) = std::max(reading.scores[output], 0.0);
    }
  }
  return chars;
}

Status place_in_image(const BandStrip& strip, MrzChars& chars, Vector<tetragon_type>& places) {
  for (mrz_char_type& c : chars) {
    // Spaces get no corners or centre and have no part in the outline.
    if (c.best_char == ' ') continue;
    EQPX_TRY(strip.map_to_image(c.box, c.corners));
    const double_point_type middle = centre_of(c.corners);
    c.centre = {middle.x + 0.5, middle.y + 0.5};
    places.push_back(c.corners);
  }
  return Status::kOk;
}

// Of two cells over one character the surer stays.
void remove_doubly_read(MrzChars& chars) {
  for (auto c = chars.begin(); chars.end() - c > 1;) {
    // Only the columns are compared. After an erasure `c` is on the character that stayed, so that
    // one is also checked against the next. With equal margins the earlier one stays.
    if (interval_overlap_ratio(c[0].box.columns(), c[1].box.columns()) <= kSameCharOverlap) {
      ++c;
    } else if (c[0].margin() < c[1].margin()) {
      c = chars.erase(c);
    } else {
      c = chars.erase(c + 1) - 1;
    }
  }
}

Status outline_chars(ImageView image, const BandGeometry& band, const BandStrip& strip,
                     MrzLine& line) {
  Vector<tetragon_type> places;
  EQPX_TRY(place_in_image(strip, line.chars, places));
  // The places have been collected by now, so the outline also covers readings dropped here.
  remove_doubly_read(line.chars);
  if (places.empty()) return Status::kOk;

  tetragon_sides_type sides;
  for (Side side : kAllSides) at(sides, side) = side_around(band.sides, side, places);
  tetragon_type outline;
  EQPX_TRY(find_tetragon_corners_from_sides(image.width(), image.height(), sides,
                                            SideOffset::kFitted, outline));
  // Replaces the band's tetragon, and below it the provisional ends that read_mrz_line has set.
  line.tetragon = line.band_tetragon = outline;
  const auto [start, end] = band_ends(band.axis, outline);
  line.start = start;
  line.end = end;
  return Status::kOk;
}

Status read_band(const ZoneReading& zone, const BandGeometry& geometry, MrzLine& line) {
  BandStrip strip;
  EQPX_TRY(straighten_band(zone.image, geometry, strip));
  Image band;
  EQPX_TRY(binarize_strip(zone, geometry.axis, strip, band));
  Vector<Cell> cells;
  EQPX_TRY(segment_mrz_line(zone, strip, band, cells));
  line.chars = classify_mrz_line_chars(band, cells, strip.char_height);
  // The characters are in the line before it is outlined, so they stay there if the outline fails.
  return forgive_geometry(outline_chars(zone.image, geometry, strip, line));
}

}  // namespace

Status read_mrz_line(const ZoneReading& zone, const BandLine& centre, const LineSelection& on_line,
                     MrzLine& line, int& resolution) {
  line = {};
  // `resolution` keeps the caller's value in this case.
  if (on_line.chars.empty()) return Status::kOk;
  const CharSizes sizes = measure_sizes(on_line, zone.fillers);
  const Rect extent = extent_of_centres(on_line.chars);
  const Interval along = extent.along(centre.axis);
  double height = sizes.ordinary;
  EQPX_TRY(band_profile_height(zone.image, zone.chars, centre, along.first, along.last, height));
  // Provisional ends: two corners of the box around the centres, until outline_chars takes them
  // from the outline.
  line.start = corners_of(extent).top_left;
  line.end = corners_of(extent).bottom_right;
  // A height of 24 pixels gives 240 dots per inch.
  resolution = round_half_up(height / kCharHeightInches);
  if (zone.request.read_characters != 1) return Status::kOk;

  BandGeometry geometry;
  // The boxes of the whole zone go in, not only this line's. With ordinary characters of 24 and
  // fillers of 16 the ratio is 1.5.
  EQPX_TRY(build_band_geometry(zone.image,
                               {.line = centre,
                                .orientation = zone.request.orientation,
                                .boxes = zone.chars,
                                .small = {zone.fillers, sizes.ordinary / sizes.filler},
                                .tolerance = size_tolerance(zone.chars),
                                .height_to_pitch = kHeightToPitch},
                               geometry));
  line.band_found = geometry.extent != BandGeometry::kNoEdges;
  // An incomplete band is reported as found but not read.
  if (geometry.extent != BandGeometry::kComplete) return Status::kOk;
  line.band_tetragon = geometry.tetragon;
  return zone.request.read_mrz == 1 ? read_band(zone, geometry, line) : Status::kOk;
}

}  // namespace eqpx::codeline

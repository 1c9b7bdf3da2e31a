/*
 * Decides whether one or both sides of a sheet are blank, working on copies because the tests
 * paint over holes and remove specks. Each side goes to the 1-bit or the contone test by its
 * depth. Both tests move the page outline inwards, walk its rows and feed content pixels and runs
 * into a ContentWindows; the side stops being blank as soon as a window reaches its limit. The
 * 1-bit test can also decide early, from the centre of the page. If both sides have content and
 * the front's settings ask for it, the altered copies go on to the bleed-through check.
 */
#include "engine/modules/blankpage/blank_tests.h"

#include <bit>

#include "engine/core/bits.h"
#include "engine/core/drawing.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/filter/background.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/image_check.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/modules/blankpage/content_windows.h"

namespace eqpx {
namespace {

constexpr int kColorSamplingStep = 8;
constexpr int kColorBins = 32;
constexpr int kCentralReach = 200;  // Pixels either side of the page's centre.
// Holds for bytes after normalisation, in which a set bit is background.
constexpr uint8_t kAllBackground = 0xFF;

// The pixel bytes of a colour, in memory order.
std::array<uint8_t, 3> bytes_of(Rgb color) { return {color.blue, color.green, color.red}; }

// The rows [top, bottom) of the measured area, after its sides have moved in by `inset`.
Interval area_rows(const tetragon_type& area, int inset, int height) {
  // The higher top corner and the lower bottom corner are used, so a slanted page loses no rows
  // here; visited_columns cuts each row to the outline. With top corners at 10.6 and 14 and an
  // inset of 30, the first row is 30.
  const int top = static_cast<int>(
      std::max(std::min(area.top_left.y, area.top_right.y), static_cast<double>(inset)));
  const int bottom = static_cast<int>(std::min(std::max(area.bottom_left.y, area.bottom_right.y),
                                               static_cast<double>(height - inset)));
  return {top, bottom - 1};
}

// Painting holes in a background colour keeps them from counting as content. Entries that are not
// holes are passed over.
void paint_holes(MutableImageView image, std::span<const punch_hole_type> holes, Rgb color) {
  NoiseSource unused;
  for (const punch_hole_type& hole : holes) {
    if (!hole.is_hole()) continue;
    image_fill_circle(image, {hole.center.x, hole.center.y},
                      painted_hole_diameter(hole, image.x_dpi()), color, {}, unused);
  }
}

// What each byte of a 1-bit row holds, once it is normalised so that a clear bit is content.
struct ByteTables {
  std::array<uint8_t, 256> content{};   // Clear bits.
  std::array<uint8_t, 256> leading{};   // Clear bits before the first set one, from the left.
  std::array<uint8_t, 256> trailing{};  // Clear bits after the last set one.
  std::array<uint8_t, 256> inner{};     // Runs of clear bits of at least the shortest run.

  // With a shortest run of 2, the byte 10011000 has 5 clear bits, 0 leading, 3 trailing and 1
  // inner run. The trailing three are not an inner run, as they may go on in the next byte.
  explicit ByteTables(int shortest_run) {
    for (int byte = 0; byte < 256; ++byte) {
      const auto bits = static_cast<uint8_t>(byte);
      content[byte] = static_cast<uint8_t>(8 - std::popcount(bits));
      leading[byte] = static_cast<uint8_t>(std::countl_zero(bits));
      trailing[byte] = static_cast<uint8_t>(std::countr_zero(bits));
      // An all-clear byte has no set bit to bound an inner run; its 8 leading and 8 trailing bits
      // say all there is.
      if (bits == 0) continue;
      int run = 0;
      // The loop runs from the first set bit to the last, so each run that it closes has a set bit
      // on both sides.
      for (int bit = 7 - leading[byte]; bit >= trailing[byte]; --bit) {
        if (bits >> bit & 1) {
          if (run >= shortest_run) ++inner[byte];
          run = 0;
        } else {
          ++run;
        }
      }
    }
  }
};

// The polarity mask that makes content clear, or nothing when the centre of the page is dense
// enough to decide that it is not blank.
std::optional<uint8_t> page_polarity(ImageView image, const tetragon_type& area, Interval rows,
                                     int min_count_black) {
  const int middle = (rows.first + rows.last + 1) / 2;
  // The centre is at most about 400 pixels each way, cut to the measured rows and to the image.
  const Interval central_rows = {
      std::max({rows.first, middle - kCentralReach, 0}),
      std::min({rows.last + 1, middle + kCentralReach, image.height() - 1})};
  const Interval span = tetragon_span_at_row(middle, area);
  const int centre = (span.first + span.last) / 2;
  const int first = std::max({span.first, centre - kCentralReach, 0});
  const int last = std::min({span.last, centre + kCentralReach, image.width() - 1});
  int64_t black = 0;
  int64_t all = 0;
  if (first <= last) {
    for (int y = central_rows.first; y <= central_rows.last; ++y) {
      const uint8_t* row = image.row(y);
      // Whole bytes are counted, including bits just outside the columns. `all` is worked out from
      // the same bytes, so black and white still add up to it.
      for (int b = first / 8; b <= last / 8; ++b) black += 8 - std::popcount(row[b]);
    }
    all = int64_t{8} * (last / 8 - first / 8 + 1) * std::max(0, central_rows.length());
  }
  const int64_t white = all - black;
  // The rarer colour is the content. With 150000 white and 9000 black pixels and a limit of 8000,
  // the centre alone shows that the page is not blank.
  if ((white > black && black > min_count_black) || (black > white && white > min_count_black)) {
    return std::nullopt;
  }
  // Black bits are clear already, so a mostly white page needs no change. On a mostly black one
  // the mask flips the bits, which makes white the content.
  return white > black ? 0 : 0xFF;
}

// The columns of a row that the tests visit, or nothing.
std::optional<Interval> visited_columns(const tetragon_type& area, int y, int inset, int width) {
  const Interval span = tetragon_span_at_row(y, area);
  if (span.first > width || span.last < 0) return std::nullopt;
  // The inset is kept from the edges of the image as well as from the outline. In an image 2550
  // wide with an inset of 30, a span from -5 to 2560 becomes 30 to 2519.
  const Interval columns = {std::max(span.first, inset), std::min(span.last, width - inset - 1)};
  // A row that is left no wider than the inset is not tested.
  if (columns.first >= columns.last - inset) return std::nullopt;
  return columns;
}

// Removes the regions that the settings call too small to count. A region goes when its box,
// counted without its last pixel, is below both limits of one of these: its width in pixels is then
// at most the first.
Status remove_small_regions(MutableImageView image, const RegionRemoval& removal) {
  if (removal.thickness <= 0 && removal.size <= 0 && removal.length <= 0) return Status::kOk;
  // Thickness and length make two classes, so that thin marks go whether they lie or stand. Size
  // makes a square one.
  const SizeClass classes[] = {{removal.thickness, removal.length},
                               {removal.length, removal.thickness},
                               {removal.size, removal.size}};
  Vector<SizeClass> used;
  for (const SizeClass& size : classes) {
    // A class needs both of its limits, so a thickness without a length removes nothing.
    if (size.width >= 1 && size.height >= 1) used.push_back(size);
  }
  return remove_regions_by_size_class(image, used);
}

// What the 1-bit test needs as it walks the rows of the page.
struct BitonalScan {
  ImageView image;
  const ByteTables& tables;
  int shortest_run = 0;
  uint8_t polarity = 0;  // Makes content clear.
  ContentWindows& windows;
  const CornerZones& corner_zones;
};

// Whether the visited columns of a row bring a window of the page to its limit of content pixels
// or runs, a byte at a time.
bool row_shows_content(const BitonalScan& scan, int y, Interval columns) {
  const uint8_t* row = scan.image.row(y);
  const ByteTables& tables = scan.tables;
  ContentWindows& windows = scan.windows;
  // Columns are widened to whole bytes: 30 to 2519 gives bytes 3 to 314, which are pixels 24 to
  // 2519.
  const int last_byte = columns.last / 8;
  const auto normalised = [&](int byte) { return static_cast<uint8_t>(row[byte] ^ scan.polarity); };
  const auto skip_background = [&](int byte) {
    while (byte <= last_byte && normalised(byte) == kAllBackground) ++byte;
    return byte;
  };
  int carried = 0;  // The content run that reaches into the next byte.
  for (int byte = skip_background(columns.first / 8); byte <= last_byte; ++byte) {
    // The middle of the byte stands for all eight pixels, both for the window that they count in
    // and for the corner test.
    const int x = 8 * byte + 4;
    const bool counted = !scan.corner_zones.contains(x, y);
    const uint8_t bits = normalised(byte);
    if (counted && windows.add_pixels(x, y, tables.content[bits])) return true;
    if (bits == 0) {
      // A byte full of content only lengthens the run, which is counted once it ends.
      if (counted) carried += 8;
    } else if (bits == kAllBackground) {
      if (carried >= scan.shortest_run) {
        if (windows.add_runs(x, y, 1)) return true;
        carried = 0;
        // Steps back by one because the loop's own increment follows, which then lands on the next
        // byte with content.
        byte = skip_background(byte + 1) - 1;
      }
    } else {
      // The leading clear bits finish the run from the byte before. With a shortest run of 8, 5
      // carried bits and 3 leading ones make one run.
      if ((carried > 0 || counted) && carried + tables.leading[bits] >= scan.shortest_run &&
          windows.add_runs(x, y, 1)) {
        return true;
      }
      if (counted) {
        if (tables.inner[bits] > 0 && windows.add_runs(x, y, tables.inner[bits])) return true;
        // The clear bits at the right end open the run that the next byte may continue.
        carried = tables.trailing[bits];
      }
    }
  }
  // A run still open at the end of the row has no later byte to close it, so it is counted here.
  return carried >= scan.shortest_run && windows.add_runs(8 * (last_byte + 1) + 4, y, 1);
}

}  // namespace

// The comparisons are strict, so an outline with a side of no height or width is refused too.
bool corners_in_order(const tetragon_type& c) {
  return c.top_left.y < c.bottom_left.y && c.top_right.y < c.bottom_right.y &&
         c.bottom_left.x < c.bottom_right.x && c.top_left.x < c.top_right.x;
}

Status blank_test_bitonal(MutableImageView image, const RegionRemoval& removal,
                          std::span<const punch_hole_type> holes, const tetragon_type& corners,
                          const blank_page_settings_type& settings, bool& blank) {
  // The page is blank until something shows otherwise, so each early exit with content has to
  // clear this.
  blank = true;
  // Holes are painted before small regions are removed, so that slivers left around a painted
  // circle can still go as specks.
  if (settings.holes) paint_holes(image, holes, Rgb::gray(kWhite));
  EQPX_TRY(remove_small_regions(image, removal));
  const int shortest_run = shortest_counted_run(image.x_dpi(), settings);
  const ByteTables tables(shortest_run);

  // The step is in 300ths of an inch: a step_in of 30 at 200 dpi moves the sides in by 20 pixels.
  const SlantedInset inset =
      inset_across_left_side(corners, image.x_dpi() * double{1.0 * settings.step_in} / 300);
  const Interval rows = area_rows(inset.tetragon, inset.distance, image.height());
  if (rows.empty()) return Status::kOk;

  const std::optional<uint8_t> polarity =
      page_polarity(image, inset.tetragon, rows, settings.min_count_black);
  // No polarity means that the centre was dense enough, and the walk over the rows is saved.
  if (!polarity) {
    blank = false;
    return Status::kOk;
  }
  ContentWindows windows(image, settings);
  const CornerZones corner_zones(inset.tetragon, image.x_dpi(), settings.ignore_corners);
  const BitonalScan scan{image, tables, shortest_run, *polarity, windows, corner_zones};
  // The page corners may lie outside the image, so the rows are cut to it before any is read.
  for (int y = std::max(rows.first, 0); y <= std::min(rows.last, image.height() - 1); ++y) {
    const std::optional<Interval> columns =
        visited_columns(inset.tetragon, y, inset.distance, image.width());
    if (columns && row_shows_content(scan, y, *columns)) {
      blank = false;
      return Status::kOk;
    }
  }
  return Status::kOk;
}

void blank_test_contone(MutableImageView image, std::span<const punch_hole_type> holes,
                        const tetragon_type& corners, const blank_page_settings_type& settings,
                        ImageView scanner_mask, bool& blank) {
  // The page colour comes first because the scanner background and the holes are then painted with
  // it, which turns them into background for the comparison below.
  const Rgb page_color = build_quantized_color_histogram(
      image, corners, {.margin = settings.step_in, .step = kColorSamplingStep, .bins = kColorBins});
  if (settings.scanner_bkg_detect) paint_color_through_mask(image, scanner_mask, page_color);

  const int x_dpi = image.x_dpi();
  // A tenth of the page's shorter side, as measured from the top left corner, is handed over as
  // the limit of the inset. For a page of 1700 x 2200 pixels that is 170.
  const int most = static_cast<int>(std::min(corners.top_right.x - corners.top_left.x,
                                             corners.bottom_left.y - corners.top_left.y)) /
                   10;
  const SlantedInset inset =
      inset_across_left_side(corners, x_dpi * double{1.0 * settings.step_in} / 300, most);
  const Interval rows = area_rows(inset.tetragon, inset.distance, image.height());
  if (settings.holes) paint_holes(image, holes, page_color);
  blank = true;
  if (rows.empty()) return;

  ContentWindows windows(image, settings);
  const CornerZones corner_zones(inset.tetragon, x_dpi, settings.ignore_corners);
  const int shortest_run = shortest_counted_run(x_dpi, settings);
  const std::array<uint8_t, 3> page = bytes_of(page_color);
  // Gray has one byte to compare and colour three; a fourth byte is not looked at.
  const int compared = image.is_gray() ? 1 : 3;
  const int channels = image.channels();
  const int edge = settings.color_edge;
  for (int y = std::max(rows.first, 0); y <= std::min(rows.last, image.height() - 1); ++y) {
    const std::optional<Interval> columns =
        visited_columns(inset.tetragon, y, inset.distance, image.width());
    if (!columns) continue;
    const uint8_t* row = image.row(y);
    int run = 0;
    for (int x = columns->first; x <= columns->last; ++x) {
      // Levels are compared in steps of 8, and one channel is enough. A byte of 200 against a page
      // of 240 gives 25 and 30, which is content for a color_edge of up to 5.
      const uint8_t* pixel = row + x * channels;
      bool content = false;
      for (int c = 0; c < compared; ++c)
        content = content || std::abs(pixel[c] / 8 - page[c] / 8) >= edge;
      if (content) {
        // Content in an ignored corner adds neither to the pixels nor to the run.
        if (corner_zones.contains(x, y)) continue;
        if (windows.add_pixels(x, y, 1)) return void(blank = false);
        ++run;
      } else if (run >= shortest_run) {
        if (windows.add_runs(x, y, 1)) return void(blank = false);
        run = 0;
      }
    }
  }
}

namespace {

// Changes `image`, so it has to be given a copy. The corners are checked before either test relies
// on their order.
Status detect_blank_side(MutableImageView image, BlankSide& side) {
  EQPX_TRY(check_image(image));
  if (!corners_in_order(side.corners)) return return_error(Status::kImageParam);
  const blank_page_settings_type& settings = *side.settings;
  bool& blank = side.blank;
  if (image.is_bitonal()) {
    return blank_test_bitonal(
        image, {settings.despeck_size, settings.despeck_thickness, settings.despeck_length},
        side.holes, side.corners, settings, blank);
  }
  Image mask;
  if (settings.scanner_bkg_detect) {
    // color_edge counts steps of 8 levels, so 4 * color_edge is half of the difference that makes
    // a pixel content. With a scanner_bkg_diff of 50 and an edge of 10, the range reaches 40
    // levels either side of the median, cut to 0..255.
    const int half = std::min(settings.scanner_bkg_diff, 4 * settings.color_edge);
    const auto low = [&](uint8_t v) { return static_cast<uint8_t>(std::max(0, v - half)); };
    const auto high = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + half)); };
    const Rgb m = side.scanner_median;
    EQPX_TRY(find_blank_page_content(image,
                                     {.low = {low(m.red), low(m.green), low(m.blue)},
                                      .high = {high(m.red), high(m.green), high(m.blue)},
                                      .margin = settings.scanner_bkg_fill_dist},
                                     mask));
  }
  // The mask is empty when scanner_bkg_detect is off, and the test reads it only under the same
  // setting.
  blank_test_contone(image, side.holes, side.corners, settings, mask, blank);
  return Status::kOk;
}

}  // namespace

Status detect_blank_pages(BlankSide& front, BlankSide* back) {
  // Set before anything can fail, so a side refused by the checks is not reported as blank.
  front.blank = false;
  Image front_copy = image_create_copy(front.image);
  EQPX_TRY(detect_blank_side(front_copy, front));
  if (!back) return Status::kOk;
  back->blank = false;
  Image back_copy = image_create_copy(back->image);
  EQPX_TRY(detect_blank_side(back_copy, *back));
  // Showing through is only in question when both sides have content; a side already found blank
  // settles it.
  if (front.blank || back->blank || !front.settings->bleed_through) return Status::kOk;
  const auto holes = [](const BlankSide& side) {
    return Vector<punch_hole_type>(side.holes.begin(), side.holes.end());
  };
  // The check gets the copies as the tests left them, with the holes painted over, and pointers to
  // both verdicts.
  return check_bleed_through(
      *front.settings,
      {front_copy, front.corners, front.scanner_median, holes(front), &front.blank},
      {back_copy, back->corners, back->scanner_median, holes(*back), &back->blank});
}

}  // namespace eqpx

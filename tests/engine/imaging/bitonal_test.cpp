/*
 * Checks the 1-bit image filters against slow models that work pixel by pixel. Pages drawn as
 * sketches or filled at random go through a fast filter and through a model of it, and the two
 * results must be equal. Region finding is compared with OpenCV's labelling, and its regions in
 * turn serve to predict the speck removal. For the table-driven filters the models repeat the scan
 * order, the limits at byte edges and the in-place updates, since these decide the result as much
 * as the templates do. A 0 bit is black and a 1 bit is white.
 */
#include <opencv2/imgproc.hpp>
#include <random>
#include <ranges>

#include "engine/imaging/bitonal/edge_smoothing.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/pixel_rows.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

constexpr Connectivity kConnectivities[] = {Connectivity::kFour, Connectivity::kEight};

region_list_type regions_of(ImageView image, Connectivity connectivity = Connectivity::kEight) {
  region_list_type regions;
  // An EXPECT and not an ASSERT, because GoogleTest's fatal checks return without a value and
  // cannot be used in a function that returns one.
  EXPECT_OK(find_connected_regions(image, regions, RunColor::kBlack, connectivity));
  return regions;
}

TEST(Regions, AgreeWithPixelLabelling) {
  for (const unsigned percent : {0, 10, 42, 60, 100}) {
    const Image image = sprinkled(83, 61, percent);
    for (const Connectivity connectivity : kConnectivities) {
      cv::Mat1i labels, stats;
      cv::Mat centres;
      const int count =
          cv::connectedComponentsWithStats(~test_support::to_mat(image), labels, stats, centres,
                                           connectivity == Connectivity::kEight ? 8 : 4);
      const region_list_type regions = regions_of(image, connectivity);
      // OpenCV counts the background as label 0, hence one less.
      ASSERT_EQ(count_of(regions), count - 1);
      for (const region_type& region : regions) {
        // Any pixel of a region leads to its label; the start of the first run will do. The
        // statistics hold left, top, width and height, while a box includes its last column and
        // row, hence the -1 below.
        const int* stat = stats[labels(region.runs[0].row, region.runs[0].first)];
        EXPECT_EQ(region.box(), (Rect{0, 0, stat[2] - 1, stat[3] - 1}.moved(stat[0], stat[1])));
        EXPECT_EQ(region.pixel_count, stat[cv::CC_STAT_AREA]);
      }
    }
  }
}

// The merged region ends in the tail of its smaller arm, so it comes after the dot on row 1.
TEST(Regions, KeepTheirOrder) {
  // A U shape, whose arms meet only on row 2, and a dot at column 4 that touches neither arm.
  run_list_type runs;
  ASSERT_OK(bitonal_find_regions(from_sketch({"#.#..", "#.#.#", "###.."}), runs));
  const region_list_type regions = build_region_list(runs);
  ASSERT_EQ(count_of(regions), 2);
  EXPECT_EQ(regions[0].box(), (Rect{4, 1, 4, 1}));
  // Runs are row, first and last column. The right arm is listed from the bottom up, then the
  // joining row, then the left arm upwards, so callers cannot take the first run for the topmost.
  EXPECT_EQ(regions[1].runs,
            (Vector<run_type>{{1, 2, 2}, {0, 2, 2}, {2, 0, 2}, {1, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(count_of(build_region_list(runs, Connectivity::kEight, 1)), 1);
}

// What remains when the regions that fit into size x size, and start inside `area`, are taken out.
Image without_specks(ImageView image, int size, Connectivity connectivity, const Rect& area) {
  Image expected = image_create_copy(image);
  for (const region_type& region : regions_of(image, connectivity)) {
    // Runs are not in reading order, so the topmost row and then the leftmost column are searched
    // for.
    const run_type start =
        std::ranges::min(region.runs, {}, [](run_type r) { return std::pair(r.row, r.first); });
    // Width and height must both fit: with size 2, a dash of three pixels stays although it is one
    // row high.
    if (region.width() <= size && region.height() <= size &&
        area.contains(start.first, start.row)) {
      bitonal_set_runs(expected, region.runs);
    }
  }
  return expected;
}

TEST(Specks, GoBySizeAwayFromTheBorder) {
  for (unsigned seed = 0; seed < 20; ++seed) {
    const Image image = sprinkled(41, 40, 10 + seed, seed);
    // The area is where a speck may start. At size 1 the outermost pixels are left out; at size 2
    // the last start row is 37, as the speck may reach one row further; at size 3 the whole image
    // counts.
    for (const auto& [size, area] :
         {std::pair(1, Rect{1, 1, 39, 38}), {2, {1, 1, 39, 37}}, {3, image.bounds()}}) {
      Image cleaned = image_create_copy(image);
      ASSERT_OK(despeckle_bitonal(cleaned, size));
      EXPECT_TRUE(equal(cleaned, without_specks(image, size, Connectivity::kEight, area))) << size;
    }
    Image cleaned = image_create_copy(image);
    // The window is widened to whole bytes, so columns 11 to 24 act as 8 to 23. Starts end at row
    // 19, from where a two-row speck still ends on row 20.
    filter_components_by_table(cleaned, Rect{11, 5, 24, 20});
    EXPECT_TRUE(equal(cleaned, without_specks(image, 2, Connectivity::kEight, {8, 5, 23, 19})));
  }
}

TEST(Specks, FourConnectedPassesSeparateCorners) {
  const std::string none(24, '.');
  // Blank rows keep the drawing clear of the edge rows, which the four-connected passes do not
  // examine.
  const auto framed = [&](Sketch rows) {
    rows.insert(rows.begin(), 2, none);
    rows.insert(rows.end(), 3, none);
    return rows;
  };
  const Sketch page =
      framed({"..#..#...##...#...##.##.", "...#.....##..##...##..#.", "..................##...."});
  Image image = from_sketch(page);
  // The pixels at columns 2 and 3 touch only at a corner, so both go. The one at column 5 stays
  // because this pass tests just the first black pixel with white sides in a byte of a row, and
  // column 2 comes first.
  ASSERT_OK(despeckle_bitonal(image, 1, Connectivity::kFour));
  EXPECT_EQ(to_sketch(image),
            framed({".....#...##...#...##.##.", ".........##..##...##..#.", page[4]}));
  image = from_sketch(page);
  ASSERT_OK(despeckle_bitonal(image, 2, Connectivity::kFour));
  // Two columns by three rows is too tall for size 2, so this is all that is left.
  const std::string block = "..................##....";
  EXPECT_EQ(to_sketch(image), framed({block, block, block}));
}

// Any byte counts by its top bit alone, whole runs of sixteen as well as the bytes after them.
TEST(PixelRows, PackTheTopBitOfEachPixelFirstPixelHighest) {
  std::mt19937 random(7);
  // Reaches past two whole runs of sixteen, with tails of different lengths after them.
  for (int count = 0; count <= 41; ++count) {
    std::vector<uint8_t> pixels(count);
    for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random());
    // The mixed bit pattern shows up a byte that was not written or padding that was not set.
    std::vector<uint8_t> row((count + 7) / 8, 0x5A);
    imaging::pack_bits(pixels, row.data());
    for (int x = 0; x < 8 * count_of(row); ++x) {
      // Padding must be white. Pixels 200, 100 and 128 give the bits 1, 0, 1 and then five ones,
      // 0xBF.
      const bool white = x >= count || pixels[x] >= 128;
      ASSERT_EQ(row[x / 8] >> (7 - x % 8) & 1, white) << count << " " << x;
    }
  }
}

TEST(Specks, AreTalliedWhereTheirByteBegins) {
  Image image = image_of(format_of(24, 24, 1),
                         [](int x, int y, int) { return !(y == 13 && (x == 14 || x == 18)); });
  std::vector<SpeckCell> cells(4);
  // Cells are 12 pixels wide, two to a row. The pixel at 14 lies in the byte that begins at 8 and
  // so counts in column 0; the one at 18 begins at 16 and counts in column 1. Row 13 is in the
  // second row of cells, which makes them cells 2 and 3.
  EXPECT_EQ(remove_2x2_specks(image, Connectivity::kEight, {cells, 12, 2}), 2);
  EXPECT_EQ(cells[2].extent, (Rect{14, 13, 14, 13}));
  EXPECT_EQ(cells[3].count, 1);
}

TEST(Specks, ThinStrokesGoOnlyNearTheAngle) {
  const Sketch page{"#####..#...#....#", ".......#....#....", ".......#.....#...",
                    ".......#......#.."};
  Image image = from_sketch(page);
  // The level bar, the upright and the dot at column 16 go. The diagonal, one column per row, is
  // far from the angle and stays.
  ASSERT_OK(remove_thin_strokes_at_angle(image, {2, 100, 0.1, 0}));
  ASSERT_EQ(count_of(regions_of(image)), 1);
  EXPECT_EQ(regions_of(image)[0].box(), (Rect{11, 0, 14, 3}));
}

bool any_of_color(ImageView image, const Rect& area, bool black) {
  // The sum counts matching pixels, and any count above zero reads as true. Pixels outside the
  // image are clipped away and match neither colour.
  return sum_over(area.clipped_to(image.bounds()),
                  [&](int x, int y) { return black_at(image, x, y) == black; });
}

TEST(Morphology, DilationsMatchTheirDefinitions) {
  // Less than a byte, exactly two bytes, and many bytes with a part of one at the end.
  for (const int width : {3, 16, 141}) {
    const Image sparse = sprinkled(width, 14, 8);
    Image image = image_create_copy(sparse);
    dilate_black_3x3(image);
    EXPECT_TRUE(follows(image, [&](int x, int y, int) {
      // Black on the first and last rows is not read as a source: those rows get their result from
      // rows 1 and 12 alone.
      return any_of_color(sparse, around(x, y, 1).clipped_to({0, 1, width, 12}), true) ? 0 : 255;
    }));

    const Image dense = sprinkled(width, 14, 92);
    const auto shrunk = [&](int x, int y, bool applies) {
      return applies && any_of_color(dense, around(x, y, 1), false) ? 255 : level(dense, x, y);
    };
    image = image_create_copy(dense);
    dilate_white_3x3(image);
    // The remainder is 0 on rows 0 and 13, so there only the two end columns are changed; on the
    // rows between, whole rows are.
    EXPECT_TRUE(follows(
        image, [&](int x, int y, int) { return shrunk(x, y, y % 13 || x % (width - 1) == 0); }));
    image = image_create_copy(dense);
    dilate_white_3x3_in_window(image, {2, 4, 17, 30});
    EXPECT_TRUE(follows(image, [&](int x, int y, int) {
      // Columns 2 to 17 widen to the bytes from 0 to 23, and the bottom of 30 takes effect only
      // down to row 11. Within the window column 0 comes out white whatever its neighbours are.
      const bool inside = Rect{0, 4, 23, 11}.contains(x, y);
      return inside && x == 0 ? 255 : shrunk(x, y, inside);
    }));
  }
}

TEST(Morphology, OpeningMatchesItsDefinition) {
  const Image source = sprinkled(75, 40, 93);
  // The window reaches one pixel back and three ahead, so with 40 rows only rows 1 to 36 have it
  // wholly inside the image.
  const auto window = [](int x, int y) { return Rect{x - 1, y - 1, x + 3, y + 3}; };
  const Rect examined{10, 1, 59, 36};
  const auto is_core = [&](int x, int y) {
    return examined.contains(x, y) && !any_of_color(source, window(x, y), false);
  };
  Image opened = make_image(source.format());
  ASSERT_OK(extract_clean_region(source, {{1, -3}, false, Rect{10, -4, 60, 99}}, opened));
  EXPECT_TRUE(follows(opened, [&](int x, int y, int) {
    // The window is mirrored here: a core at c covers c - 1 to c + 3, so the cores that cover x
    // lie from x - 3 to x + 1. Pixels outside the examined area are copied unchanged.
    const bool kept = !examined.contains(x, y) || sum_over({x - 3, y - 3, x + 1, y + 1}, is_core);
    return kept ? level(source, x, y) : 255;
  }));
}

TEST(Morphology, ThickensStrokesThatHaveRoom) {
  const Image source = from_sketch({"..", ".#", "..", "##", "..", "..", ".."});
  Image copy = image_create_copy(source);
  clean_line_borders(source, copy);
  // The bar on row 3 grows up and down, but at column 1 row 2 is the only gap to the pixel above
  // and stays white, or the two strokes would join.
  EXPECT_EQ(to_sketch(copy), (Sketch{"..", ".#", "#.", "##", "##", "..", ".."}));
}

// A square with one odd pixel at a time, at every position within a byte.
TEST(EdgeSmoothing, MendsSinglePixelsOnEverySide) {
  for (int left = 3; left < 11; ++left) {
    const Rect square{left, 4, left + 8, 12};
    const auto with_flipped = [&](Point odd) {
      return image_of(format_of(32, 18, 1), [&](int x, int y, int) {
        // Black where the point is in the square and not odd, or odd and outside it. An odd point
        // of (-1, -1) is never drawn and leaves the plain square.
        return square.contains(x, y) == (Point{x, y} == odd);
      });
    };
    const Image clean = with_flipped({-1, -1});
    for (const Point way : {Point{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      // Five steps from the centre is the pixel just outside the middle of a side, a bump; the
      // four steps used below reach the side itself, a notch. With left at 3 the centre is 7, the
      // bump 12 and the notch 11.
      Image image = with_flipped({left + 4 + 5 * way.x, 8 + 5 * way.y});
      filter_bitonal_by_row_pairs(image);
      EXPECT_TRUE(equal(image, clean));
      image = with_flipped({left + 4 + 4 * way.x, 8 + 4 * way.y});
      apply_bitonal_table_op(image);
      EXPECT_TRUE(equal(image, clean));
    }
    Image pinhole = with_flipped({left + 4, 8});
    apply_bitonal_table_op(pinhole);
    // A hole closed on all sides has no white mouth, so the plain notch filter must leave it; only
    // the variant for pinholes fills it.
    EXPECT_FALSE(equal(pinhole, clean));
    fill_hole_mask(pinhole);
    EXPECT_TRUE(equal(pinhole, clean));
  }
}

// The pixels of a 1-bit image one at a time, with a colour for all that lies beyond its rows'
// bytes. Templates are rows of "B" (black), "W" (white) and "-" (either).
class Pixels {
 public:
  // The columns include the padding bits of the last byte, since the filters work on whole bytes.
  Pixels(MutableImageView image, bool black_outside)
      : image_(image), black_outside_(black_outside), columns_(8 * image.row_bytes()) {}

  int columns() const { return columns_; }

  bool black(int x, int y) const {
    if (y < 0 || y >= image_.height() || x < 0 || x >= columns_) return black_outside_;
    return is_black(image_.row(y), x);
  }
  // Rows outside the image are ignored, but x is not checked: callers must keep it within the
  // columns.
  void set(int x, int y, bool black) {
    if (y >= 0 && y < image_.height()) set_pixel(image_.row(y), x, !black);
  }

  // Whether the pixels from (x, y) on read `rows`.
  bool reads(int x, int y, std::initializer_list<std::string_view> rows) const {
    for (const std::string_view row : rows) {
      for (int k = 0; k < count_of(row); ++k) {
        if (row[k] != '-' && black(x + k, y) != (row[k] == 'B')) return false;
      }
      ++y;
    }
    return true;
  }

 private:
  MutableImageView image_;
  bool black_outside_;
  int columns_;
};

// The bump removal as written: candidates of each byte in the order 0, 7, 1 to 6, in place.
void remove_bumps_pixel_by_pixel(MutableImageView image) {
  Pixels pixels(image, false);
  for (int y = 2; y < image.height() - 2; ++y) {
    for (int byte = 0; byte < image.row_bytes(); ++byte) {
      // The order matters because a pixel removed here is already white to the candidates tested
      // after it.
      for (const int column : {0, 7, 1, 2, 3, 4, 5, 6}) {
        const int x = 8 * byte + column;
        // The last column is that of the last byte, which may lie in the padding beyond the image
        // width.
        if (x == 0 || x == pixels.columns() - 1 || !pixels.black(x, y)) continue;
        // A bump is a black pixel that stands on a full row or column of three, with white all
        // around it otherwise.
        if (pixels.reads(x - 1, y - 1, {"BBB", "WBW", "WWW"}) ||
            pixels.reads(x - 1, y - 1, {"WWW", "WBW", "BBB"}) ||
            pixels.reads(x - 1, y - 1, {"WWB", "WBB", "WWB"}) ||
            pixels.reads(x - 1, y - 1, {"BWW", "BBW", "BWW"})) {
          pixels.set(x, y, false);
        }
      }
    }
  }
}

// One pass of the notch filling over rows r - 1 to r + 2 as written, from the notch table's
// candidates of each byte, in the order 0, 6, 7, 1 to 5.
void fill_notches_in_rows(Pixels& pixels, int r, bool pinholes) {
  const auto candidate = [&](int x, int column) {
    if (!pixels.black(x, r)) return false;
    // The table sees a single byte: column 7 has no right neighbour in it, so black alone is
    // enough, and column 6 does without the third column.
    if (column == 7) return true;
    // Matches two black pixels above an unequal pair; the other case is black, white, black above
    // three black ones.
    const bool step =
        pixels.black(x + 1, r) && pixels.black(x, r + 1) != pixels.black(x + 1, r + 1);
    const bool third = column == 6 || pixels.black(x + 2, r);
    const bool third_below = column == 6 || pixels.black(x + 2, r + 1);
    return step || (third && !pixels.black(x + 1, r) && pixels.black(x, r + 1) &&
                    pixels.black(x + 1, r + 1) && third_below);
  };
  // `open` is the row of three that must be white, at `mouth` columns from the notch's own.
  const auto vertical = [&](int x, int y, int open_y, int floor_y, int mouth) {
    // The notch needs black on both sides and a floor of three. Its mouth must be white, unless
    // pinholes are filled and the pixel at the mouth is black.
    if (!pixels.reads(x - 1, y, {"BWB"}) || !pixels.reads(x - 1, floor_y, {"BBB"})) return false;
    return pixels.reads(x - 1 + mouth, open_y, {"WWW"}) || (pinholes && pixels.black(x, open_y));
  };
  const auto horizontal = [&](int x, int y, int open_x) {
    // Mirrors the open side: with the opening at x - 1 the wall is at x + 1.
    const int wall_x = 2 * x - open_x;
    for (const int row : {y - 1, y + 1}) {
      if (!pixels.black(x, row) || !pixels.black(wall_x, row)) return false;
    }
    if (!pixels.black(wall_x, y) || pixels.black(x, y)) return false;
    const bool open =
        !pixels.black(open_x, y - 1) && !pixels.black(open_x, y) && !pixels.black(open_x, y + 1);
    return open || (pinholes && pixels.black(open_x, y));
  };
  const int bytes = pixels.columns() / 8;
  for (int byte = 0; byte < bytes; ++byte) {
    // Candidates are fixed for the whole byte before anything is filled, so a fill can change the
    // tests below but not the list. The next byte does see it.
    uint8_t found = 0;
    for (int column = 0; column < 8; ++column) {
      if (candidate(8 * byte + column, column)) found |= bit_mask(column);
    }
    for (const int column : {0, 6, 7, 1, 2, 3, 4, 5}) {
      if (!(found & bit_mask(column))) continue;
      const int x = 8 * byte + column;
      // The templates reach two columns to the right, which in the last byte leaves none for
      // columns 6 and 7.
      const bool room = byte + 1 < bytes || column < 6;
      // For column 0 the row of three at the mouth is read one column further right.
      const int mouth = column == 0 ? 1 : 0;
      if (room && vertical(x + 1, r, r - 1, r + 1, mouth)) pixels.set(x + 1, r, true);
      if (horizontal(x, r + 1, x - 1)) pixels.set(x, r + 1, true);
      // This pixel can open downwards, with row r as its floor, or to the right.
      if (room && (vertical(x + 1, r + 1, r + 2, r, mouth) || horizontal(x + 1, r + 1, x + 2))) {
        pixels.set(x + 1, r + 1, true);
      }
    }
  }
}

void fill_notches_pixel_by_pixel(MutableImageView image, bool pinholes) {
  Pixels pixels(image, true);
  for (int y = 0; y < image.height(); ++y) {
    // Padding is painted black before the passes, and that happens even when the image is too low
    // for them.
    for (int x = image.width(); x < pixels.columns(); ++x) pixels.set(x, y, true);
  }
  const int height = image.height();
  if (height <= 3) return;
  for (int r = 1; r <= height - 3; ++r) fill_notches_in_rows(pixels, r, pinholes);
  // The rows near the edges come after the inner ones and see their fills. On the last row the row
  // below reads as black.
  for (const int r : {0, height - 2, height - 1}) fill_notches_in_rows(pixels, r, pinholes);
}

TEST(EdgeSmoothing, FollowsItsTemplatesPixelByPixel) {
  // One byte, widths with padding, and four rows, the lowest height at which the notch passes run.
  for (const Point size : {Point{8, 5}, {13, 9}, {33, 17}, {64, 4}, {71, 30}}) {
    for (const unsigned percent : {20, 50, 80}) {
      const Image source = sprinkled(size.x, size.y, percent, size.x + percent);
      Image image = image_create_copy(source);
      Image expected = image_create_copy(source);
      filter_bitonal_by_row_pairs(image);
      remove_bumps_pixel_by_pixel(expected);
      EXPECT_TRUE(equal(image, expected)) << size.x << " x " << size.y << ", " << percent;
      for (const bool pinholes : {false, true}) {
        image = image_create_copy(source);
        expected = image_create_copy(source);
        pinholes ? fill_hole_mask(image) : apply_bitonal_table_op(image);
        fill_notches_pixel_by_pixel(expected, pinholes);
        EXPECT_TRUE(equal(image, expected)) << size.x << " x " << size.y << ", " << percent;
        // Compares the whole last byte of the first row, so that the padding bits are checked too.
        EXPECT_EQ(image.row(0)[image.row_bytes() - 1], expected.row(0)[image.row_bytes() - 1]);
      }
    }
  }
}

// The fast speck passes as written: a candidate table that sees only its byte (white beyond it),
// the dropping rules that look beyond it, and the test of each remaining candidate, in place.
class SpeckPass {
 public:
  SpeckPass(MutableImageView image, Connectivity connectivity)
      : image_(image), pixels_(image, false), eight_(connectivity == Connectivity::kEight) {}

  void remove_singles() {
    // Eight-connected singles leave out one row at the top and bottom, four-connected ones two.
    for (int y = eight_ ? 1 : 2; y <= image_.height() - (eight_ ? 2 : 3); ++y) {
      // A last byte that holds a single pixel is not visited: width 9 gives 15 / 8 = 1 byte, width
      // 10 gives 2.
      for (int byte = 0; byte < (image_.width() + 6) / 8; ++byte) {
        eight_ ? remove_singles_8(y, byte) : remove_single_4(y, byte);
      }
    }
  }

  void remove_pairs() {
    for (int y = eight_ ? 1 : 2; y <= image_.height() - 3; ++y) {
      for (int byte = 0; byte < (image_.width() + 6) / 8; ++byte) {
        std::vector<int> candidates;
        for (int column = 0; column < 8; ++column) {
          if (is_candidate(y, byte, column)) candidates.push_back(8 * byte + column);
        }
        for (const int x : candidates) {
          // Candidates were listed before any change in this byte, but these tests read the image
          // as it is now.
          if (dropped(x, y) || !(eight_ ? is_speck_8(x, y) : is_speck_4(x, y))) continue;
          for (int dx = -1; dx <= 1; ++dx) pixels_.set(x + dx, y, false);
          // For four-connected specks only the pixel straight below is cleared. Of a 2 x 2 block
          // the lower right pixel is left and is judged by itself when the pass reaches the next
          // row.
          for (int dx = eight_ ? -1 : 0; dx <= (eight_ ? 1 : 0); ++dx)
            pixels_.set(x + dx, y + 1, false);
        }
      }
    }
  }

 private:
  bool black(int x, int y) const { return pixels_.black(x, y); }
  bool last_byte(int x) const { return x / 8 == image_.row_bytes() - 1; }

  void remove_singles_8(int y, int byte) {
    std::vector<int> lonely;
    for (int x = 8 * byte; x < 8 * byte + 8; ++x) {
      if (!black(x, y) || x == 0 || (x % 8 == 7 && last_byte(x))) continue;
      // A count of 1 is the pixel itself, so none of its eight neighbours is black.
      if (sum_over(around(x, y, 1), [&](int u, int v) { return black(u, v); }) == 1) {
        lonely.push_back(x);
      }
    }
    for (const int x : lonely) pixels_.set(x, y, false);
  }

  void remove_single_4(int y, int byte) {
    for (int x = 8 * byte; x < 8 * byte + 8; ++x) {
      if (!black(x, y) || black(x - 1, y) || black(x + 1, y)) continue;
      const bool at_end = x == 0 || (x % 8 == 7 && last_byte(x));
      if (!at_end && !black(x, y - 1) && !black(x, y + 1)) pixels_.set(x, y, false);
      // Ends the byte after its first pixel with white sides, whether or not that pixel was
      // removed.
      return;
    }
  }

  // The pair tables: only the byte of row y and the byte above it are seen.
  bool is_candidate(int y, int byte, int column) const {
    // Beyond the byte reads as white, so a run that began in the byte before still looks like a
    // start at column 0; dropped() sorts that out.
    const auto at = [&](int k, int row) { return k >= 0 && k < 8 && black(8 * byte + k, row); };
    if (!at(column, y) || at(column - 1, y)) return false;
    if (eight_) {
      // At most two black in a row, and nothing black in the three pixels above.
      return !(at(column + 1, y) && at(column + 2, y)) && !at(column - 1, y - 1) &&
             !at(column, y - 1) && !at(column + 1, y - 1);
    }
    return !at(column, y - 1) &&
           (!at(column + 1, y) ||
            (!at(column + 2, y) && !(at(column + 1, y - 1) && at(column + 2, y - 1))));
  }

  bool dropped(int x, int y) const {
    const int column = x % 8;
    // At column 0 the pixel must have a left neighbour column and be the real start of its run.
    // This also keeps x - 1 in range when the speck is cleared.
    if (column == 0 && (x == 0 || black(x - 1, y) || (eight_ && black(x - 1, y - 1)))) {
      return true;
    }
    // A run of three that crosses into the next byte, which the table took for two.
    if (column == 6 && black(x + 1, y) && (last_byte(x) || black(x + 2, y))) return true;
    if (column == 7 &&
        (last_byte(x) || (black(x + 1, y) && black(x + 2, y)) || (eight_ && black(x + 1, y - 1)))) {
      return true;
    }
    // Three black pixels in a column are too tall for a speck of size 2.
    return black(x, y + 1) && black(x, y + 2);
  }

  // The component of (x, y) lies in its row and the next, in two columns, and starts at (x, y).
  bool is_speck_8(int x, int y) const {
    std::vector<Point> component{{x, y}};
    // Growth stops beyond four points: five cannot fit into two rows and two columns, so the test
    // at the end fails for them anyway.
    for (size_t i = 0; i < component.size() && component.size() <= 4; ++i) {
      for (int v = component[i].y - 1; v <= component[i].y + 1; ++v) {
        for (int u = component[i].x - 1; u <= component[i].x + 1; ++u) {
          if (black(u, v) && std::ranges::count(component, Point{u, v}) == 0) {
            component.push_back({u, v});
          }
        }
      }
    }
    const auto [leftmost, rightmost] = std::ranges::minmax(component, {}, &Point::x);
    const int left = leftmost.x, right = rightmost.x;
    return std::ranges::all_of(component, [&](Point p) {
      // In its own row the start must be the leftmost pixel; in the row below, the component may
      // reach one column to the left.
      return (p.y == y || p.y == y + 1) && right - left <= 1 && (p.y != y || p.x >= x);
    });
  }

  bool is_speck_4(int x, int y) const {
    // The row offset comes first, then the column. Unlike the other tests this one ends at the
    // image width, not at the padding.
    const auto at = [&](int dy, int dx) {
      return x + dx >= 0 && x + dx < image_.width() && black(x + dx, y + dy);
    };
    const auto both = [&](std::pair<int, int> a, std::pair<int, int> b) {
      return at(a.first, a.second) && at(b.first, b.second);
    };
    // With a black right neighbour, these shapes reach a third row or column, such as (0, 2) for a
    // run of three.
    if (at(0, 1) && (both({-1, 1}, {-1, 2}) || both({1, 1}, {1, 2}) || both({1, 0}, {-1, 1}) ||
                     both({-2, 1}, {-1, 1}) || both({-1, 1}, {1, 1}) || both({1, 1}, {2, 1}) ||
                     at(0, 2) || both({1, -1}, {1, 0}))) {
      return false;
    }
    if (!at(1, 0)) return true;
    // The same for a pixel with black below it: (2, 0) makes it three rows tall, and (1, -1) with
    // (1, 1) makes the lower row three wide.
    if (both({1, 1}, {2, 1}) || both({1, -1}, {2, -1}) || both({1, 1}, {1, 2}) ||
        both({1, -1}, {1, 1}) || both({1, -2}, {1, -1}) || at(2, 0)) {
      return false;
    }
    // Black at lower left and at the right together span three columns, which is too wide.
    return !at(1, -1) || !at(0, 1);
  }

  MutableImageView image_;
  Pixels pixels_;
  bool eight_;
};

TEST(Specks, FastPassesFollowTheirTablesPixelByPixel) {
  // Widths 9 and 17 end in a byte with a single pixel, the case the passes skip.
  for (const Point size : {Point{9, 6}, {17, 13}, {40, 31}, {63, 20}}) {
    for (const unsigned percent : {15, 35, 60}) {
      const Image source = sprinkled(size.x, size.y, percent, 3 * size.x + percent);
      for (const Connectivity connectivity : kConnectivities) {
        for (const int speck_size : {1, 2}) {
          Image image = image_create_copy(source);
          Image expected = image_create_copy(source);
          ASSERT_OK(despeckle_bitonal(image, speck_size, connectivity));
          SpeckPass pass(expected, connectivity);
          speck_size == 1 ? pass.remove_singles() : pass.remove_pairs();
          EXPECT_TRUE(equal(image, expected))
              << size.x << " x " << size.y << ", " << percent << "%, size " << speck_size
              << (connectivity == Connectivity::kEight ? ", 8" : ", 4");
        }
      }
    }
  }
}

}  // namespace
}  // namespace eqpx

#include <opencv2/imgproc.hpp>

#include "engine/imaging/bitonal/edge_smoothing.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/bitonal/specks.h"
#include "tests/engine/imaging/reference.h"

namespace eqpx {
namespace {

constexpr Connectivity kConnectivities[] = {Connectivity::kFour, Connectivity::kEight};

region_list_type regions_of(ImageView image, Connectivity connectivity = Connectivity::kEight) {
  region_list_type regions;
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
      ASSERT_EQ(count_of(regions), count - 1);
      for (const region_type& region : regions) {
        const int* stat = stats[labels(region.runs[0].row, region.runs[0].first)];
        EXPECT_EQ(region.box(), (Rect{0, 0, stat[2] - 1, stat[3] - 1}.moved(stat[0], stat[1])));
        EXPECT_EQ(region.pixel_count, stat[cv::CC_STAT_AREA]);
      }
    }
  }
}

// The merged region ends in the tail of its smaller arm, so it comes after the dot on row 1.
TEST(Regions, KeepTheirOrder) {
  run_list_type runs;
  ASSERT_OK(bitonal_find_regions(from_sketch({"#.#..", "#.#.#", "###.."}), runs));
  const region_list_type regions = build_region_list(runs);
  ASSERT_EQ(count_of(regions), 2);
  EXPECT_EQ(regions[0].box(), (Rect{4, 1, 4, 1}));
  EXPECT_EQ(regions[1].runs,
            (Vector<run_type>{{1, 2, 2}, {0, 2, 2}, {2, 0, 2}, {1, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(count_of(build_region_list(runs, Connectivity::kEight, 1)), 1);
}

// What remains when the regions that fit into size x size, and start inside `area`, are taken out.
Image without_specks(ImageView image, int size, Connectivity connectivity, const Rect& area) {
  Image expected = image_create_copy(image);
  for (const region_type& region : regions_of(image, connectivity)) {
    const run_type start =
        std::ranges::min(region.runs, {}, [](run_type r) { return std::pair(r.row, r.first); });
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
    for (const auto& [size, area] :
         {std::pair(1, Rect{1, 1, 39, 38}), {2, {1, 1, 39, 37}}, {3, image.bounds()}}) {
      Image cleaned = image_create_copy(image);
      ASSERT_OK(despeckle_bitonal(cleaned, size));
      EXPECT_TRUE(equal(cleaned, without_specks(image, size, Connectivity::kEight, area))) << size;
    }
    Image cleaned = image_create_copy(image);
    filter_components_by_table(cleaned, Rect{11, 5, 24, 20});
    EXPECT_TRUE(equal(cleaned, without_specks(image, 2, Connectivity::kEight, {8, 5, 23, 19})));
  }
}

TEST(Specks, FourConnectedPassesSeparateCorners) {
  const std::string none(24, '.');
  const auto framed = [&](Sketch rows) {
    rows.insert(rows.begin(), 2, none);
    rows.insert(rows.end(), 3, none);
    return rows;
  };
  const Sketch page =
      framed({"..#..#...##...#...##.##.", "...#.....##..##...##..#.", "..................##...."});
  Image image = from_sketch(page);
  ASSERT_OK(despeckle_bitonal(image, 1, Connectivity::kFour));
  EXPECT_EQ(to_sketch(image),
            framed({".....#...##...#...##.##.", ".........##..##...##..#.", page[4]}));
  image = from_sketch(page);
  ASSERT_OK(despeckle_bitonal(image, 2, Connectivity::kFour));
  const std::string block = "..................##....";
  EXPECT_EQ(to_sketch(image), framed({block, block, block}));
}

TEST(Specks, AreTalliedWhereTheirByteBegins) {
  Image image = image_of(format_of(24, 24, 1),
                         [](int x, int y, int) { return !(y == 13 && (x == 14 || x == 18)); });
  std::vector<SpeckCell> cells(4);
  EXPECT_EQ(remove_2x2_specks(image, Connectivity::kEight, {cells, 12, 2}), 2);
  EXPECT_EQ(cells[2].extent, (Rect{14, 13, 14, 13}));
  EXPECT_EQ(cells[3].count, 1);
}

TEST(Specks, ThinStrokesGoOnlyNearTheAngle) {
  const Sketch page{"#####..#...#....#", ".......#....#....", ".......#.....#...",
                    ".......#......#.."};
  Image image = from_sketch(page);
  ASSERT_OK(remove_thin_strokes_at_angle(image, {2, 100, 0.1, 0}));
  ASSERT_EQ(count_of(regions_of(image)), 1);
  EXPECT_EQ(regions_of(image)[0].box(), (Rect{11, 0, 14, 3}));
}

bool any_of_color(ImageView image, const Rect& area, bool black) {
  return sum_over(area.clipped_to(image.bounds()),
                  [&](int x, int y) { return black_at(image, x, y) == black; });
}

TEST(Morphology, DilationsMatchTheirDefinitions) {
  for (const int width : {3, 16, 141}) {
    const Image sparse = sprinkled(width, 14, 8);
    Image image = image_create_copy(sparse);
    dilate_black_3x3(image);
    EXPECT_TRUE(follows(image, [&](int x, int y, int) {
      return any_of_color(sparse, around(x, y, 1).clipped_to({0, 1, width, 12}), true) ? 0 : 255;
    }));

    const Image dense = sprinkled(width, 14, 92);
    const auto shrunk = [&](int x, int y, bool applies) {
      return applies && any_of_color(dense, around(x, y, 1), false) ? 255 : level(dense, x, y);
    };
    image = image_create_copy(dense);
    dilate_white_3x3(image);
    EXPECT_TRUE(follows(
        image, [&](int x, int y, int) { return shrunk(x, y, y % 13 || x % (width - 1) == 0); }));
    image = image_create_copy(dense);
    dilate_white_3x3_in_window(image, {2, 4, 17, 30});
    EXPECT_TRUE(follows(image, [&](int x, int y, int) {
      const bool inside = Rect{0, 4, 23, 11}.contains(x, y);
      return inside && x == 0 ? 255 : shrunk(x, y, inside);
    }));
  }
}

TEST(Morphology, OpeningMatchesItsDefinition) {
  const Image source = sprinkled(75, 40, 93);
  const auto window = [](int x, int y) { return Rect{x - 1, y - 1, x + 3, y + 3}; };
  const Rect examined{10, 1, 59, 36};
  const auto is_core = [&](int x, int y) {
    return examined.contains(x, y) && !any_of_color(source, window(x, y), false);
  };
  Image opened = make_image(source.format());
  ASSERT_OK(extract_clean_region(source, {{1, -3}, false, Rect{10, -4, 60, 99}}, opened));
  EXPECT_TRUE(follows(opened, [&](int x, int y, int) {
    const bool kept = !examined.contains(x, y) || sum_over({x - 3, y - 3, x + 1, y + 1}, is_core);
    return kept ? level(source, x, y) : 255;
  }));
}

TEST(Morphology, ThickensStrokesThatHaveRoom) {
  const Image source = from_sketch({"..", ".#", "..", "##", "..", "..", ".."});
  Image copy = image_create_copy(source);
  clean_line_borders(source, copy);
  EXPECT_EQ(to_sketch(copy), (Sketch{"..", ".#", "#.", "##", "##", "..", ".."}));
}

// A square with one odd pixel at a time, at every position within a byte.
TEST(EdgeSmoothing, MendsSinglePixelsOnEverySide) {
  for (int left = 3; left < 11; ++left) {
    const Rect square{left, 4, left + 8, 12};
    const auto with_flipped = [&](Point odd) {
      return image_of(format_of(32, 18, 1), [&](int x, int y, int) {
        return square.contains(x, y) == (Point{x, y} == odd);
      });
    };
    const Image clean = with_flipped({-1, -1});
    for (const Point way : {Point{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      Image image = with_flipped({left + 4 + 5 * way.x, 8 + 5 * way.y});
      filter_bitonal_by_row_pairs(image);
      EXPECT_TRUE(equal(image, clean));
      image = with_flipped({left + 4 + 4 * way.x, 8 + 4 * way.y});
      apply_bitonal_table_op(image);
      EXPECT_TRUE(equal(image, clean));
    }
    Image pinhole = with_flipped({left + 4, 8});
    apply_bitonal_table_op(pinhole);
    EXPECT_FALSE(equal(pinhole, clean));
    fill_hole_mask(pinhole);
    EXPECT_TRUE(equal(pinhole, clean));
  }
}

}  // namespace
}  // namespace eqpx

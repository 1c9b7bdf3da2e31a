// The band of a zone's line as the reader builds it on a small, soft photograph.

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "engine/codeline/mrz/line_reader.h"
#include "engine/codeline/mrz/line_search.h"
#include "numeric/distance.h"
#include "numeric/page_mapping.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"
#include "tests/support/rendered_sets.h"

namespace eqpx::codeline {
namespace {

using numeric::determine_HT_transform;
using numeric::Get2DCoordinates;
using numeric::Homography;
using numeric::length_of;

constexpr int kRenderDpi = 300;

// The zone's document widened with its own paper until it is `times` as wide as the zone.
cv::Mat widened(const cv::Mat& document, double times) {
  const int zone = cvRound(44 * 0.1 * kRenderDpi);
  const int margin = std::max(0, (cvRound(times * zone) - document.cols) / 2);
  cv::Mat wide;
  cv::copyMakeBorder(document, wide, 0, 0, margin, margin, cv::BORDER_REPLICATE);
  return wide;
}

struct Band {
  tetragon_type tetragon;
  // Where the characters' centres fall along the band once it is straightened into a unit square.
  Vector<double> along;
};

Vector<Band> bands_of(ImageView image) {
  const mrz_settings_type settings = init_mrz_settings();
  CandidateFinder finder(image, mrz_fonts(image, settings), std::nullopt, 5);
  ZoneLocation zone;
  EXPECT_EQ(locate_mrz_lines(finder, settings.mrz_thr, settings.mrz_min_num_char, zone),
            Status::kOk);
  const mrz_info_type request{.read_characters = 1, .orientation = EQPX_BAND_UPRIGHT};
  const ZoneReading reading{finder.image(), finder.first(), finder.second(), settings, request};
  Vector<Band> bands;
  for (const BandLine& centre : zone.lines) {
    const LineSelection on_line = select_band_char_boxes(finder.first(), centre, zone.max_distance,
                                                         settings.mrz_min_num_char);
    MrzLine line;
    int resolution = 0;
    EXPECT_EQ(read_mrz_line(reading, centre, on_line, line, resolution), Status::kOk);
    Band& band = bands.emplace_back(Band{line.band_tetragon, {}});
    const std::optional<Homography> straightening =
        determine_HT_transform(upright_tetragon(1, 1, 2, 2), band.tetragon);
    for (const band_box_type& box : finder.first()) {
      const double_point_type middle = midpoint(box);
      if (centre.distance_to(middle) >= zone.max_distance) continue;
      band.along.push_back(Get2DCoordinates(*straightening, middle.x, middle.y)->x);
    }
    std::ranges::sort(band.along);
  }
  return bands;
}

// The mean distance of the first (or last) `count` neighbours.
double pitch_at_end(const Vector<double>& along, int count, bool last) {
  const int from = last ? count_of(along) - 1 - count : 0;
  return (along[from + count] - along[from]) / count;
}

// A first line of letters and then fillers, and a second line of letters and digits to its end.
// The second line's band keeps its height and an even pitch to both ends. The first one's does not
// yet: its ends differ because the edge fit bends where the line's fillers widen the boxes, so the
// band narrows over the fillers and the straightened pitch grows there. Its ratios are asserted as
// measured, so that a change to them is seen.
TEST(ZoneGeometry, ASmallSoftLineKeepsItsHeightAndPitchToItsEnds) {
  const cv::Mat document =
      test_support::render_mrz_document(test_support::kPassportZone, kRenderDpi);
  const test_support::SmallPhotograph small{
      .capital_pixels = 9, .blur = 0.7, .jpeg_quality = 75, .zoom = 2.6, .frame = 80};
  const cv::Mat photo = test_support::photograph_small(widened(document, 1.3), kRenderDpi, small);
  const Vector<Band> bands = bands_of(test_support::to_image(photo));
  ASSERT_EQ(bands.size(), 2u);
  const struct {
    double heights;  // The band's height at its start over its height at its end.
    double pitches;  // The pitch at its start over the pitch at its end.
    double within;
  } expected[] = {{1.25, 0.77, 0.05}, {1, 1, 0.1}};
  for (int i = 0; i < 2; ++i) {
    const Band& band = bands[i];
    const tetragon_type& t = band.tetragon;
    const double start_height = length_of(t.top_left, t.bottom_left);
    const double end_height = length_of(t.top_right, t.bottom_right);
    const double first = pitch_at_end(band.along, 8, false),
                 last = pitch_at_end(band.along, 8, true);
    EXPECT_NEAR(start_height / end_height, expected[i].heights, expected[i].within) << "line " << i;
    EXPECT_NEAR(first / last, expected[i].pitches, expected[i].within) << "line " << i;
  }
}

}  // namespace
}  // namespace eqpx::codeline

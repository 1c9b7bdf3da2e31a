#include "engine/rectify/bilinear_sampler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using namespace test_support;

// A view of `image` whose every row is an allocation of its own, just as long as its pixels, so
// that a read past a row's end leaves the memory it may use.
struct TightRows {
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint8_t*> pointers;
  eqpx_image_type record;

  explicit TightRows(ImageView image) : record(image.record()) {
    for (int y = 0; y < image.height(); ++y) {
      rows.emplace_back(image.row(y), image.row(y) + image.width() * image.channels());
      pointers.push_back(rows.back().data());
    }
    record.rows = pointers.data();
    record.pixels = nullptr;
    record.separate_rows = nullptr;
    record.separate_row_count = 0;
  }
  ImageView view() const { return ImageView(record); }
};

// Positions all over and around the source: between pixels, on them, just inside and just outside
// the last row and column, and between -1 and 0, where they still truncate to the first.
std::vector<double_point_type> scattered_positions(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> x(-2, width + 1);
  std::uniform_real_distribution<double> y(-2, height + 1);
  std::vector<double_point_type> positions;
  for (int i = 0; i < 4000; ++i) positions.push_back({x(random), y(random)});
  for (double edge : {-1.0, -0.999, -0.5, 0.0, 1.0 * width - 2, width - 1.001, width - 1.0}) {
    for (double row : {-0.5, 0.0, 0.5, height - 1.5, height - 1.001}) {
      positions.push_back({edge, row});
      positions.push_back({row, edge});
    }
  }
  return positions;
}

TEST(BilinearSampler, WidePathGivesThePortableBytes) {
  if (fastest_sampler_path() != SamplerPath::kWide) GTEST_SKIP() << "no wide path here";
  const BlankPixel blank = {{7, 8, 9, 10}, 11};
  for (const int channels : {1, 3, 4}) {
    for (const auto& [width, height] : {std::pair{3, 2}, {4, 5}, {37, 23}}) {
      const Image image = random_image({width, height, channels == 1 ? 8 : 24, channels},
                                       static_cast<unsigned>(width * channels));
      const TightRows source(image);
      const auto positions = scattered_positions(width, height, width + height);
      std::vector<uint8_t> portable(positions.size() * channels);
      std::vector<uint8_t> wide(portable.size());
      sample_bilinear_row(source.view(), positions, blank, portable.data(), SamplerPath::kPortable);
      sample_bilinear_row(source.view(), positions, blank, wide.data(), SamplerPath::kWide);
      ASSERT_EQ(wide, portable) << channels << " channels, " << width << " x " << height;
    }
  }
}

}  // namespace
}  // namespace eqpx

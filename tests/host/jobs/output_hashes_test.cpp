// The outputs of a fixed set of photographed pages and passports, hashed, so that work on speed
// and memory cannot change a byte of them unnoticed. A hash that moves on purpose is re-recorded
// from the run's message, with the reason in the change.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <span>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"
#include "tests/support/rendered_sets.h"

namespace test_support {
namespace {

// FNV-1a, 64 bits.
class Hash {
 public:
  Hash& add(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) value_ = (value_ ^ byte) * 0x100000001b3u;
    return *this;
  }
  Hash& add(std::string_view text) {
    add({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return add(std::span<const uint8_t>());  // The length is in the zero that ends it.
  }
  template <class Value>
  requires std::is_arithmetic_v<Value> Hash& add(Value value) {
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return add(std::span<const uint8_t>(bytes));
  }
  Hash& add(const cv::Mat& image) {
    add(image.rows).add(image.cols).add(image.type());
    for (int y = 0; y < image.rows; ++y) add({image.ptr(y), image.cols * image.elemSize()});
    return *this;
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xcbf29ce484222325u;
};

// A letter page of prose, photographed in perspective on a grainy desk, at `size`.
cv::Mat photographed_page(cv::Size size, unsigned seed) {
  const cv::Mat page = render_prose_page({2550, 3300}, {.size = 38}, 245, seed);
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  const Corners corners = {cv::Point2f(0.22f * w, 0.08f * h), cv::Point2f(0.80f * w, 0.10f * h),
                           cv::Point2f(0.18f * w, 0.93f * h), cv::Point2f(0.83f * w, 0.90f * h)};
  return photograph(page, size, corners, {.level = 70, .grain = 3, .seed = seed}).image;
}

// The same page lifted at its middle, so that its top and bottom edges bow.
cv::Mat bowed(const cv::Mat& image, double bow_pixels) {
  cv::Mat map_x(image.size(), CV_32F), map_y(image.size(), CV_32F);
  for (int y = 0; y < image.rows; ++y) {
    for (int x = 0; x < image.cols; ++x) {
      map_x.at<float>(y, x) = static_cast<float>(x);
      map_y.at<float>(y, x) =
          static_cast<float>(y + bow_pixels * std::sin(CV_PI * x / (image.cols - 1)));
    }
  }
  cv::Mat out;
  cv::remap(image, out, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return out;
}

uint64_t crop_hash(const cv::Mat& photograph, int dpi) {
  const Processed done = process(kCropOperations, host_image(photograph, dpi));
  Hash hash;
  hash.add(done.status).add(done.text);
  if (done.front.height > 0) hash.add(done.front.mat());
  return hash.value();
}

uint64_t zone_hash(const RenderedCase& zone) {
  mrz_info_type info{};
  info.read_mrz = info.repair_check_digits = 1;
  Hash hash;
  hash.add(EQPX_GetMRZInfo(&info, host_image(zone.image, zone.dpi)));
  hash.add(info.found).add(info.line_count).add(info.orientation).add(info.resolution);
  for (const mrz_line_info_type& line : std::span(info.lines, info.line_count)) {
    hash.add(line.start_x).add(line.start_y).add(line.end_x).add(line.end_y);
    hash.add(std::string_view(line.text)).add(std::string_view(line.second_choice));
    hash.add(std::string_view(line.confidence));
  }
  for (const int result : std::span(info.check_results, info.check_count)) hash.add(result);
  return hash.value();
}

struct Expected {
  const char* name;
  uint64_t hash;
};

TEST(OutputHashes, CroppedPagesStayTheSame) {
  const cv::Mat camera = photographed_page({4032, 3024}, 1);
  cv::Mat dim = photographed_page({2400, 1800}, 2);
  light_unevenly(dim, 0.7, 1.1);
  const std::pair<cv::Mat, int> cases[] = {
      {camera, 300}, {dim, 200}, {bowed(camera, 60), 300}, {to_gray(dim), 200}};
  const Expected expected[] = {{"camera", 13888590739926624862u},
                               {"dim", 9145581276506394126u},
                               {"bowed", 8064149462710870563u},
                               {"gray", 3187288432845415040u}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(crop_hash(cases[i].first, cases[i].second), expected[i].hash) << expected[i].name;
  }
}

TEST(OutputHashes, ReadZonesStayTheSame) {
  const uint64_t expected[] = {16793553317291189851u, 12824173538425337672u, 13069960541711333861u,
                               7928592765842264712u,  7439382760136999734u,  1354410889726462401u};
  for (unsigned number = 0; number < std::size(expected); ++number) {
    EXPECT_EQ(zone_hash(rendered_zone(number)), expected[number]) << "zone " << number;
  }
}

}  // namespace
}  // namespace test_support

/*
 * Builds engine images for tests from OpenCV matrices, text sketches or seeded noise, and turns
 * them back, matrices through the image's record and sketches pixel by pixel.
 */
#include "tests/engine/support/images.h"

#include "engine/core/bits.h"
#include "tests/support/pixel_rows.h"

namespace test_support {

using namespace eqpx;

Image to_image(const cv::Mat& mat, int dpi) {
  Image image =
      make_image({mat.cols, mat.rows, mat.channels() > 1 ? 24 : 8, mat.channels(), dpi, dpi});
  copy_into_record(mat, image.record());
  return image;
}

Image to_bitonal(const cv::Mat& mat, int dpi) {
  Image image = make_image({mat.cols, mat.rows, 1, 1, dpi, dpi});
  copy_into_record(mat, image.record());
  return image;
}

cv::Mat to_mat(ImageView image) { return record_to_mat(image.record()); }

Image from_sketch(const Sketch& rows, int dpi) {
  // The first row sets the width, so there must be one, and no later row may be shorter.
  Image image = make_image({count_of(rows.front()), count_of(rows), 1, 1, dpi, dpi}, kWhite);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) set_pixel(image.row(y), x, rows[y][x] != '#');
  }
  return image;
}

Sketch to_sketch(ImageView image) {
  Sketch rows(image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) rows[y] += is_white(image.row(y), x) ? '.' : '#';
  }
  return rows;
}

Image random_image(const ImageFormat& format, unsigned seed) {
  Image image = make_image(format);
  cv::RNG random(seed);
  for (int y = 0; y < image.height(); ++y) {
    // The matrix is a mere header over the row's own memory, so the fill writes into the image, up
    // to the full stride. The upper bound is exclusive: bytes run from 0 to 255.
    random.fill(cv::Mat(1, image.stride(), CV_8UC1, image.row(y)), cv::RNG::UNIFORM, 0, 256);
  }
  return image;
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  // Size and type come first because cv::norm throws on matrices that differ in them.
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace test_support

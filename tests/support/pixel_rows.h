// Copies pixels between cv::Mat and the engine's C image record, for tests on either side of the
// API.
#pragma once

#include <cstring>
#include <opencv2/core.hpp>

#include "tests/support/scenes.h"

namespace test_support {

// Fills a record of the matrix's size. A 1-bit record takes levels of 128 and more as white.
template <class Record>
void copy_into_record(const cv::Mat& source, const Record& record) {
  const cv::Mat pixels = record.bits == 1 ? to_gray(source) : source;
  for (int y = 0; y < pixels.rows; ++y) {
    std::memset(record.rows[y], 255, record.stride);
    if (record.bits != 1) std::memcpy(record.rows[y], pixels.ptr(y), pixels.cols * record.channels);
    for (int x = 0; record.bits == 1 && x < pixels.cols; ++x) {
      if (pixels.ptr(y)[x] < 128) record.rows[y][x / 8] &= ~(0x80 >> x % 8);
    }
  }
}

// A 1-bit image comes out gray, at levels 0 and 255.
template <class Record>
cv::Mat record_to_mat(const Record& record) {
  if (!record.rows) return {};
  cv::Mat mat(record.height, record.width, CV_8UC(record.channels));
  for (int y = 0; y < mat.rows; ++y) {
    if (record.bits != 1) std::memcpy(mat.ptr(y), record.rows[y], mat.cols * record.channels);
    for (int x = 0; record.bits == 1 && x < mat.cols; ++x) {
      mat.ptr(y)[x] = record.rows[y][x / 8] & (0x80 >> x % 8) ? 255 : 0;
    }
  }
  return mat;
}

}  // namespace test_support

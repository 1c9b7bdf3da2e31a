// Draws text in faces that the networks were not trained on, OCR-B aside.
#pragma once

#include <opencv2/core.hpp>
#include <string_view>

namespace test_support {

enum class Face { kSans, kSansBold, kSerif, kSerifItalic, kMono, kCyrillic, kHand, kOcrB };

struct TextStyle {
  Face face = Face::kSerif;
  int size = 50;     // Pixels to the em: 50 is 12 points at 300 dpi.
  double pitch = 0;  // Pixels from character to character; 0 keeps the face's own spacing.
  cv::Scalar ink = cv::Scalar::all(0);
  double tracking = 0;    // Ems added behind each character but a space: below 0 sets tighter.
  double word_space = 0;  // Ems from a space's origin to the next character's; 0 keeps the face's.
};

// Draws UTF-8 on a gray or BGR image, from the left end of its baseline. Returns the ink's box.
cv::Rect draw_text(cv::Mat& image, std::string_view text, cv::Point origin,
                   const TextStyle& style = {});

// Lays `ink` over a gray or BGR image where `coverage` (CV_8UC1) says; clipped to the image.
void stamp(cv::Mat& image, const cv::Mat& coverage, cv::Point top_left, const cv::Scalar& ink);

}  // namespace test_support

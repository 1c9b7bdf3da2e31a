// Makes the pictures of ./dev demo.
//   demo_pictures photograph OUT            a specimen passport, photographed on a desk
//   demo_pictures compare BEFORE AFTER OUT  two pictures side by side
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace {

using namespace test_support;

cv::Mat passport_on_desk() {
  // The corners go row by row, top left, top right, bottom left, bottom right, and not round the
  // outline.
  const Corners corners = {{{390, 330}, {1590, 215}, {400, 1230}, {1745, 1120}}};
  cv::Mat image =
      photograph(render_mrz_document(kPassportZone, 300), {2048, 1536}, corners, {70, 14}).image;
  light_unevenly(image, 0.8, 1);
  cv::GaussianBlur(image, image, {}, 0.8);
  return image;
}

// Taking the vector by value lets the loop resize and frame its own copies. cv::hconcat needs
// equal heights and types, so each picture is brought to 320 rows plus two 8-pixel borders, 336 in
// all.
cv::Mat side_by_side(std::vector<cv::Mat> pictures) {
  constexpr int kHeight = 320;
  constexpr int kBorder = 8;
  for (cv::Mat& picture : pictures) {
    // Multiplying before dividing keeps the proportions in whole numbers: 2048 by 1536 becomes 426
    // by 320. A picture without rows would divide by zero, so main turns empty ones away first.
    cv::resize(picture, picture, {picture.cols * kHeight / picture.rows, kHeight}, 0, 0,
               cv::INTER_AREA);
    cv::copyMakeBorder(picture, picture, kBorder, kBorder, kBorder, kBorder, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
  }
  cv::Mat joined;
  cv::hconcat(pictures, joined);
  return joined;
}

}  // namespace

int main(int count, char** words) {
  const std::string_view command = count > 1 ? words[1] : "";
  // cv::imwrite returns true on success, so the negation gives exit status 0.
  if (command == "photograph" && count == 3) return !cv::imwrite(words[2], passport_on_desk());
  if (command == "compare" && count == 5) {
    const std::vector pictures = {cv::imread(words[2]), cv::imread(words[3])};
    if (!pictures[0].empty() && !pictures[1].empty()) {
      return !cv::imwrite(words[4], side_by_side(pictures));
    }
  }
  std::cerr << "usage: demo_pictures photograph OUT | compare BEFORE AFTER OUT\n";
  return 1;
}

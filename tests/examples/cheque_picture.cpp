// Renders a cheque around the code line given on its command line, C the transit symbol and P the
// on-us symbol, and then changes the picture by each EDIT in turn, as a scanner, a camera or a user
// would.
//   cheque_picture OUT DPI CODE_LINE [EDIT...]
// An EDIT is one of:
//   softened SIGMA           a Gaussian blur of SIGMA pixels
//   compressed QUALITY       through JPEG of that quality
//   prepared                 under 1,000 pixels on its longer side enlarged (bicubic) to 1,400, and
//                            framed by 80 pixels of dark grey, as the real cheques are measured
//   enlarged TIMES           bicubic
//   trimmed SIDE PIXELS      that many pixels cut off SIDE: left, right, top or bottom
//   cut SIDE PERCENT         cut from SIDE to PERCENT % of the width or height
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "tests/support/documents.h"

namespace {

constexpr std::string_view kUsage =
    "usage: cheque_picture OUT DPI CODE_LINE [softened SIGMA | compressed QUALITY | prepared | "
    "enlarged TIMES | trimmed SIDE PIXELS | cut SIDE PERCENT]...\n";

// The part of `picture` left when `side` loses `lost` pixels; none when it would lose them all.
bool keep_without(cv::Mat& picture, std::string_view side, int lost) {
  cv::Rect kept(0, 0, picture.cols, picture.rows);
  if (side == "left" || side == "right") {
    kept.width -= lost;
    if (side == "left") kept.x = lost;
  } else if (side == "top" || side == "bottom") {
    kept.height -= lost;
    if (side == "top") kept.y = lost;
  } else {
    return false;
  }
  if (lost < 0 || kept.width <= 0 || kept.height <= 0) return false;
  picture = picture(kept).clone();
  return true;
}

bool soften(cv::Mat& picture, std::span<char* const> values) {
  const double sigma = std::atof(values[0]);
  if (sigma <= 0) return false;
  cv::GaussianBlur(picture, picture, {}, sigma);
  return true;
}

bool compress(cv::Mat& picture, std::span<char* const> values) {
  const int quality = std::atoi(values[0]);
  std::vector<uchar> bytes;
  if (quality < 1 || quality > 100 ||
      !cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) {
    return false;
  }
  picture = cv::imdecode(bytes, cv::IMREAD_COLOR);
  return true;
}

bool prepare(cv::Mat& picture, std::span<char* const>) {
  constexpr int kSmallLongSide = 1000;
  constexpr int kEnlargedLongSide = 1400;
  constexpr int kBorder = 80;
  const int long_side = std::max(picture.cols, picture.rows);
  if (long_side < kSmallLongSide) {
    const double times = static_cast<double>(kEnlargedLongSide) / long_side;
    cv::resize(picture, picture, {}, times, times, cv::INTER_CUBIC);
  }
  cv::copyMakeBorder(picture, picture, kBorder, kBorder, kBorder, kBorder, cv::BORDER_CONSTANT,
                     cv::Scalar::all(40));
  return true;
}

bool enlarge(cv::Mat& picture, std::span<char* const> values) {
  const double times = std::atof(values[0]);
  if (times <= 0) return false;
  cv::resize(picture, picture, {}, times, times, cv::INTER_CUBIC);
  return true;
}

bool trim(cv::Mat& picture, std::span<char* const> values) {
  return keep_without(picture, values[0], std::atoi(values[1]));
}

bool cut(cv::Mat& picture, std::span<char* const> values) {
  const std::string_view side = values[0];
  const int extent = side == "left" || side == "right" ? picture.cols : picture.rows;
  const int percent = std::atoi(values[1]);
  return percent > 0 && keep_without(picture, side, extent - extent * percent / 100);
}

struct Edit {
  std::string_view name;
  size_t values;
  bool (*apply)(cv::Mat& picture, std::span<char* const> values);
};

constexpr Edit kEdits[] = {
    {"softened", 1, soften},  {"compressed", 1, compress}, {"prepared", 0, prepare},
    {"enlarged", 1, enlarge}, {"trimmed", 2, trim},        {"cut", 2, cut},
};

}  // namespace

int main(int count, char** words) {
  const double dpi = count >= 4 ? std::atof(words[2]) : 0;
  if (dpi <= 0) {
    std::cerr << kUsage;
    return 1;
  }
  cv::Mat picture = test_support::render_cheque(words[3], dpi);
  for (std::span<char* const> rest(words + 4, count - 4); !rest.empty();) {
    const auto edit = std::ranges::find(kEdits, std::string_view(rest[0]), &Edit::name);
    if (edit == std::end(kEdits) || rest.size() <= edit->values ||
        !edit->apply(picture, rest.subspan(1, edit->values))) {
      std::cerr << "cheque_picture: cannot apply " << rest[0] << "\n" << kUsage;
      return 1;
    }
    rest = rest.subspan(1 + edit->values);
  }
  return cv::imwrite(words[1], picture) ? 0 : 1;
}

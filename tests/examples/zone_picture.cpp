// Renders a flat travel document around a zone given a line an argument.
//   zone_picture OUT DPI LINE...
#include <cstdlib>
#include <iostream>
#include <opencv2/imgcodecs.hpp>

#include "tests/support/documents.h"

int main(int count, char** words) {
  const double dpi = count > 3 ? std::atof(words[2]) : 0;
  if (dpi <= 0) {
    std::cerr << "usage: zone_picture OUT DPI LINE...\n";
    return 1;
  }
  const test_support::Lines zone(words + 3, words + count);
  return cv::imwrite(words[1], test_support::render_mrz_document(zone, dpi)) ? 0 : 1;
}

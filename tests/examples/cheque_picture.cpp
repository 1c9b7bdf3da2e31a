// Renders a cheque around the code line given on its command line, C the transit symbol and P the
// on-us symbol.
//   cheque_picture OUT DPI CODE_LINE
#include <cstdlib>
#include <iostream>
#include <opencv2/imgcodecs.hpp>

#include "tests/support/documents.h"

int main(int count, char** words) {
  const double dpi = count == 4 ? std::atof(words[2]) : 0;
  if (dpi <= 0) {
    std::cerr << "usage: cheque_picture OUT DPI CODE_LINE\n";
    return 1;
  }
  return cv::imwrite(words[1], test_support::render_cheque(words[3], dpi)) ? 0 : 1;
}

// Draws the page of a German passport at 300 dpi, for the JUnit tests: draw_passport FILE.

#include <opencv2/imgcodecs.hpp>

#include "tests/support/documents.h"

int main(int count, char** words) {
  test_support::Lines zone = test_support::kPassportZone;
  zone[1].replace(10, 3, "DEU");  // No check digit covers the nationality.
  return count == 2 && cv::imwrite(words[1], test_support::render_mrz_document(zone, 300)) ? 0 : 1;
}

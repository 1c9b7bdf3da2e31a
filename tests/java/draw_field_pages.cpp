// Draws the 300-dpi grey pages of the OCR front end's JUnit tests, as raw rows of bytes:
// draw_field_pages FOLDER writes invoice.gray (1200 x 300) and form.gray (1200 x 600).

#include <fstream>
#include <opencv2/imgproc.hpp>
#include <string>

#include "tests/support/documents.h"
#include "tests/support/text_renderer.h"

namespace {

using namespace test_support;

bool write(const std::string& path, const cv::Mat& page) {
  cv::Mat gray;
  cv::cvtColor(page, gray, cv::COLOR_BGR2GRAY);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(gray.data), static_cast<std::streamsize>(gray.total()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int count, char** words) {
  if (count != 2) return 1;
  const std::string folder = words[1];
  const TextStyle style{.face = Face::kSans, .size = 50};

  cv::Mat invoice = blank_page({1200, 300});
  const cv::Rect word = draw_text(invoice, "INVOICE", {60, 167}, style);
  draw_text(invoice, "12345", {word.br().x + 25, 167}, style);

  // The fields lie in the zones of the tests' template.
  cv::Mat form = blank_page({1200, 600});
  draw_text(form, "ANNA", {170, 105}, style);
  draw_text(form, "12/03/1985", {170, 225}, style);
  return write(folder + "/invoice.gray", invoice) && write(folder + "/form.gray", form) ? 0 : 1;
}

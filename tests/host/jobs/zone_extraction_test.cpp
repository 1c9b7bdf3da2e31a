// Zone extraction through the processing call, with the sample settings files of the examples.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

const std::string kZones = kFlatOperations + "_DoZoneMasking_";

std::string settings_file(const std::string& name) {
  return "_LoadSettingsFromFile_<" SOURCE_ROOT "/examples/settings/" + name + ">";
}

// Whether the line's box holds the ink with at most `slack` pixels to spare on each side.
void expect_on_ink(const Corners& box, const cv::Rect& ink, int slack) {
  EXPECT_LE(box[0].x, ink.x + 1);
  EXPECT_LE(box[0].y, ink.y + 1);
  EXPECT_GE(box[3].x, ink.br().x - 2);
  EXPECT_GE(box[3].y, ink.br().y - 2);
  EXPECT_GE(box[0].x, ink.x - slack);
  EXPECT_GE(box[0].y, ink.y - slack);
  EXPECT_LE(box[3].x, ink.br().x + slack);
  EXPECT_LE(box[3].y, ink.br().y + slack);
}

TEST(ZoneExtraction, FindsTheFieldsOfAShiftedForm) {
  cv::Mat form = blank_page({1200, 800});
  cv::rectangle(form, {40, 40, 1120, 720}, cv::Scalar::all(0), 3);
  const TextStyle style{.face = Face::kSans};
  // The template puts the fields 10 pixels higher and further left.
  const cv::Rect name = draw_text(form, "ANNA ERIKSSON", {160, 200}, style);
  const cv::Rect order = draw_text(form, "Order 2048", {160, 350}, style);

  const Processed result =
      process(kZones + "_DoRecognizeTextMP_" + settings_file("form.ini"), host_image(form));
  ASSERT_EQ(result.status, 0);
  const Report report = result.report();
  ASSERT_EQ(report.of_lines("Label"), (std::vector<std::string>{"NAME", "ORDER"}));
  EXPECT_EQ(report.of_lines("OCR Data"), (std::vector<std::string>{"ANNA ERIKSSON", "Order 2048"}));
  expect_on_ink(report.corners("Front Side/Text Lines/Lines/0"), name, 30);
  expect_on_ink(report.corners("Front Side/Text Lines/Lines/1"), order, 30);
}

}  // namespace
}  // namespace test_support

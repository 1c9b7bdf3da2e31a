/*
 * Renders known text, reads it back through process() and compares the recognized lines with the
 * original. kRead recognizes a binarized page; kReadGray adds two settings for a gray page with
 * weaker contrast. read() wraps the call, and with_template() adds a field template to the string
 * as an inline JSON setting.
 */
#include <gtest/gtest.h>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

const std::string kRead = kFlatOperations + "_DoBinarization__DoRecognizeTextMP_";
const std::string kReadGray = kRead + setting("CRecText.UseMultithresholdRecognition.Bool=1") +
                              setting("CFindText.UseOcrGuidedDetection.Bool=1");
const Lines kOrder = {"Order 2048 was paid", "Close Box 105"};

Processed read(const std::string& operations, const cv::Mat& page) {
  return process(operations, host_image(page));
}

std::string with_template(const std::string& text) {
  // The text goes in unescaped, so a template must not contain a quote or a backslash.
  return kRead + R"(_LoadInlineSetting_{"CRecText.FieldTemplate.String":")" + text + "\"}";
}

// A space is a gap of two fifths of the cap height, which the other faces do not always leave.
TEST(TextRecognition, ReadsCaseDigitsAndSpaces) {
  for (Face face : {Face::kSans, Face::kCyrillic, Face::kMono}) {
    const Processed result = read(kRead, render_text_page(kOrder, {900, 400}, {.face = face}));
    ASSERT_EQ(result.status, 0);
    const Report report = result.report();
    // The text has to match before the loop, which looks up confidences by character position in
    // kOrder[0].
    ASSERT_EQ(report.of_lines("OCR Data"), kOrder);
    int sure = 0;
    for (size_t i = 0; i < kOrder[0].size(); ++i) {
      sure +=
          report.number("Front Side/Text Lines/Lines/0/Char Confidences/" + std::to_string(i)) > 35;
    }
    // "Order 2048 was paid" has 19 characters including its spaces, and at least 15 must score
    // above 35.
    EXPECT_GE(sure, 15);
  }
}

TEST(TextRecognition, ReadsAGrayPageAndFindsNothingInNoise) {
  const TextStyle style = {.face = Face::kSans, .ink = cv::Scalar::all(50)};
  const Processed text = read(kReadGray, render_text_page(kOrder, {900, 400}, style, 200));
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.report().of_lines("OCR Data"), kOrder);

  cv::Mat noise(300, 400, CV_8UC1);
  // The fixed seed gives the same noise on each run. Its mean of 190 is close to the paper level
  // of 200 used above.
  cv::RNG(1).fill(noise, cv::RNG::NORMAL, 190, 15);
  const Processed nothing = read(kReadGray, noise);
  ASSERT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.report().number("Front Side/Text Lines/Num"), 0);
}

TEST(TextRecognition, FollowsATemplateAndRefusesAMalformedOne) {
  const cv::Mat page = render_text_page({"105"}, {600, 300});
  // One group for each digit of "105".
  const Processed digits = read(with_template("1:1[0-9]1:1[0-9]1:1[0-9]"), page);
  ASSERT_EQ(digits.status, 0);
  EXPECT_EQ(digits.report().of_lines("OCR Data"), Lines{"105"});
  EXPECT_EQ(read(with_template("2:5[A]"), page).status, VEQPX_IP_IMAGE_PARAM_ERROR);
}

}  // namespace
}  // namespace test_support

// One processing call as a host sees it: its progress, its outputs and the statuses of a call that
// cannot go on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

// Drives the processing entry points as a host program would, from the operations string to the
// output record, the report buffer, the progress callback and the saved file. Most checks go
// through process(), while tests that need a callback, null pointers or no output record call the
// exported functions directly. Failing calls are followed by good ones on the same page, to show
// that a failure leaves the engine usable. The photographed page lies on a ground much darker than
// its paper, so leftover ground is easy to detect in the result.
const cv::Size kFrame = {1600, 1200};
const cv::Size kPageSize = {1000, 760};
const Corners kCorners = {{{300, 200}, {1290, 240}, {250, 1000}, {1350, 950}}};

cv::Mat page_on_dark_ground() {
  return photograph(render_prose_page(kPageSize, {}, 235), kFrame, kCorners, {.level = 30}).image;
}

// The share of pixels along the image's rim that are as dark as the ground.
double dark_rim(const cv::Mat& image) {
  const cv::Mat gray = to_gray(image);
  // The rim is sampled 3 pixels inside the border, so a thin dark fringe at the very edge is not
  // counted. The image must be larger than twice this inset, or nothing is sampled and the share
  // becomes 0 / 0.
  const int inset = 3;
  int dark = 0, all = 0;
  for (int x = inset; x < gray.cols - inset; ++x) {
    // The limit of 100 lies between the ground's level of 30 and the paper's 235. The comma
    // expression counts every sample in all, dark or not.
    for (int y : {inset, gray.rows - 1 - inset}) dark += gray.at<uint8_t>(y, x) < 100, ++all;
  }
  for (int y = inset; y < gray.rows - inset; ++y) {
    for (int x : {inset, gray.cols - 1 - inset}) dark += gray.at<uint8_t>(y, x) < 100, ++all;
  }
  return 1.0 * dark / all;
}

TEST(ProcessingCall, TheCropStringFlattensAPageOffItsGround) {
  const HostImage scene = host_image(page_on_dark_ground());
  const Processed color = process(kCropOperations, scene);
  ASSERT_EQ(color.status, 0);
  // One percent of the frame width allows 16 pixels of corner error.
  EXPECT_LE(corner_error(color.report().page_corners(), kCorners), 0.01 * kFrame.width);
  EXPECT_EQ(color.front.bits, 24);
  EXPECT_EQ(color.front.channels, 3);
  EXPECT_LT(dark_rim(color.front.mat()), 0.02);

  // Two steps before the pipeline, then one a module; page detection reports in between.
  ASSERT_GE(color.progress.size(), 5U);
  // The size assertion has to come first, because begin() + 5 would run past the end of a shorter
  // list.
  EXPECT_EQ(std::vector<int>(color.progress.begin(), color.progress.begin() + 5),
            (std::vector<int>{2, 4, 6, 9, 11}));
  EXPECT_EQ(color.progress.back(), 100);

  const Processed bitonal = process(kCropOperations + "_DoBinarization_", scene);
  ASSERT_EQ(bitonal.status, 0);
  EXPECT_EQ(bitonal.front.bits, 1);
  // Binarization may change the depth but not the crop, so both runs must agree in width to within
  // 2 pixels.
  EXPECT_NEAR(bitonal.front.width, color.front.width, 2);
}

// The host's photograph is read where it lies. Whatever the steps do to the page, in place or into
// a new image, the host's pixels stay as they were and the page handed back is the engine's own.
TEST(ProcessingCall, NeverWritesTheHostsPixels) {
  const HostImage scene = host_image(page_on_dark_ground());
  // A deep copy is needed here: a plain cv::Mat assignment would share the pixels and change along
  // with them.
  const cv::Mat before = scene.mat().clone();
  const auto unchanged = [&](const cv::Mat& image) {
    // Sizes are compared first because cv::norm throws on images of different size. A zero maximum
    // norm means that no pixel differs at all.
    return image.size() == before.size() && cv::norm(image, before, cv::NORM_INF) == 0;
  };
  // The flag tells whether the output should equal the input. Only the plain flat string leaves
  // the page as it was; the others must show a visible effect, which proves that the step really
  // ran.
  const std::pair<std::string, bool> roads[] = {
      {kCropOperations, false},
      {kCropOperations + "_DoBinarization_", false},
      {kFlatOperations, true},
      {kFlatOperations + "_DoSharpen_1", false},
      {kFlatOperations + "_DoBackgroundSmoothing_", false},
      {kFlatOperations + "_Do90DegreeRotation_1", false}};
  for (const auto& [operations, same_page] : roads) {
    SCOPED_TRACE(operations);
    const Processed processed = process(operations, scene);
    ASSERT_EQ(processed.status, 0);
    EXPECT_TRUE(unchanged(scene.mat()));
    EXPECT_EQ(unchanged(processed.front.mat()), same_page);
    const uint8_t* const first = processed.front.rows[0];
    // The first output pixel must not lie between the start of the host's first row and the end of
    // its last. std::less gives a total order even for pointers into unrelated buffers, where the
    // built-in operators promise none.
    EXPECT_FALSE(std::less_equal<>{}(scene.rows[0], first) &&
                 std::less<>{}(first, scene.rows[scene.height - 1] + scene.stride));
  }
}

TEST(ProcessingCall, OnlyTheCallThatFailedFails) {
  const HostImage page = host_image(render_prose_page({400, 300}));

  // A call from the progress callback finds the engine busy; the call under way goes on.
  struct Nested {
    const HostImage* page;
    int status = 0;
  } nested{&page};
  // The lambda captures nothing and receives its state through the data pointer.
  const auto call_again = [](int, void* data) {
    auto& nested = *static_cast<Nested*>(data);
    // Once a nested call has been refused, later progress reports return at once, so the first
    // non-zero status is the one kept.
    if (nested.status != 0) return;
    // The nested call gets its own copy of the image record and its own report buffer, so it
    // shares neither with the call under way.
    eqpx_image_type input = *nested.page;
    char report[2000];
    nested.status = EQPX_ProcessPage(kFlatOperations.c_str(), report, sizeof report, &input,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  };
  eqpx_image_type input = page;
  HostImage output;
  std::vector<char> report(1 << 16);
  EXPECT_EQ(
      ProcessPage(kFlatOperations.c_str(), report.data(), static_cast<int>(report.size()), &input,
                  &output, nullptr, nullptr, nullptr, nullptr, call_again, &nested, nullptr),
      0);
  EXPECT_EQ(nested.status, VEQPX_PROCESS_PAGE_BUSY);
  // The outer call must still deliver its page after the refused one.
  EXPECT_EQ(output.width, page.width);

  // Missing pointers and a pre-crop without an image to read.
  char small[100] = "";
  EXPECT_EQ(EQPX_ProcessPageEx(nullptr, small, sizeof small, &input, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
            VEQPX_BAD_POINTER);
  EXPECT_EQ(EQPX_ProcessPageEx(kFlatOperations.c_str(), nullptr, 0, &input, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            VEQPX_BAD_POINTER);
  EXPECT_EQ(EQPX_ProcessPageEx("_DoTextBasedPreCrop_", small, sizeof small, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            VEQPX_IP_FILE_READ_ERROR);

  // An unacceptable sharpening value fails its call, and the next call with a valid value must
  // succeed.
  EXPECT_EQ(process(kFlatOperations + "_DoSharpen_4", page).status, VEQPX_OPERATIONS_STRING_ERROR);
  EXPECT_EQ(process(kFlatOperations + "_DoSharpen_1", page).status, 0);
}

// Builds one confidence per character, separated by commas: "ADA" gives "90, 90, 90" and an empty
// text gives an empty list.
std::string confidences(std::string_view text) {
  std::string list;
  for (size_t i = 0; i < text.size(); ++i) list += i ? ", 90" : "90";
  return list;
}

// Without an output record the page goes to the file that the string names.
TEST(ProcessingCall, SavesThePageByTheExtensionOfItsName) {
  // The process id in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const std::string folder = testing::TempDir() + "saved-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const HostImage page = host_image(render_prose_page({400, 300}));
  const auto save = [&](const std::string& operations, const std::string& name) {
    eqpx_image_type input = page;
    std::vector<char> report(1 << 16);
    const std::string all = operations + "_SaveFrontImage_<" + folder + "/" + name + ">";
    const int status =
        EQPX_ProcessPage(all.c_str(), report.data(), static_cast<int>(report.size()), &input,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The buffer starts filled with zeros, so this yields an empty string if the call wrote
    // nothing.
    return std::pair(status, std::string(report.data()));
  };
  // A gray page cannot be saved under .gif, and the refusal must appear in the report as well as
  // in the status.
  const auto [gray_status, gray_report] = save(kFlatOperations, "page.gif");
  EXPECT_EQ(gray_status, VEQPX_UNKNOWN_FILETYPE);
  EXPECT_NE(gray_report.find("Error: Problem unknown file format for front side processed image"),
            std::string::npos);

  EXPECT_EQ(save(kFlatOperations + "_DoBinarization_", "page.gif").first, 0);
  // The binarized page is accepted under the same name, but the file on disk is page.gif.tif, so
  // that is the name to open.
  int pages = 0;
  EXPECT_EQ(EQPX_GetNumImages((folder + "/page.gif.tif").c_str(), &pages), 0);
  EXPECT_EQ(pages, 1);
  // The upper-case extension checks that letter case does not matter when the format is chosen.
  EXPECT_EQ(save(kFlatOperations, "page.PNG").first, 0);
  HostImage read;
  ASSERT_EQ(EQPX_ReadImageFromFile((folder + "/page.PNG").c_str(), &read, nullptr, 0, 0, nullptr),
            0);
  EXPECT_EQ(read.width, page.width);
  std::filesystem::remove_all(folder);
}

// A field read twice is reported once, under its bare name, in the place of its first reading.
TEST(ProcessingCall, AlternativeReadingsOfAFieldAreReportedOnce) {
  std::string lines;
  // The two DOB readings differ in their last character, a zero against a capital letter O, and
  // share the name before the double colon.
  for (const auto& [label, text] : {std::pair("DOB::1", "12 MAR 1990"),
                                    std::pair("DOB::2", "12 MAR 199O"), std::pair("NAME", "ADA")}) {
    if (!lines.empty()) lines += ",";
    // The length and the confidence list are both derived from the text, so they agree: "12 MAR
    // 1990" gives 11 and eleven values.
    lines += std::string(R"({"Index": 0, "Type": "MP", "TLx": 10, "TLy": 10, "TRx": 200, )") +
             R"("TRy": 10, "BLx": 10, "BLy": 40, "BRx": 200, "BRy": 40, "Label": ")" + label +
             R"(", "OCR_System": "mp_generic", "OCR_Template": "", "OCR Length": )" +
             std::to_string(std::string_view(text).size()) + R"(, "OCR Data": ")" + text +
             R"(", "Min Char Conf": 90, "Char Confidences": [)" + confidences(text) +
             R"(], "Num Words": 0, "Words": []})";
  }
  const std::string operations =
      kFlatOperations + "_ExternalTextLinesFront_\"Text Lines\": " + R"({"Num": 3, "Lines": [)" +
      lines + "]}";
  const Processed result = process(operations, host_image(render_prose_page({400, 300})));
  ASSERT_EQ(result.status, 0) << result.text;
  // Three lines go in and two come out. NAME moves up from the third place to the second, so its
  // text is found at index 1.
  EXPECT_EQ(result.report().of_lines("Label"), (std::vector<std::string>{"DOB", "NAME"}));
  EXPECT_EQ(result.report().of_lines("OCR Data")[1], "ADA");
}

}  // namespace
}  // namespace test_support

// The fast camera preview's stages: the timer line that each prints as it ends, and the status of a
// frame that a stage refuses.
#include <opencv2/imgproc.hpp>

#include <regex>
#include <sstream>

#include "tests/engine/api/api_test_support.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

using CameraPreview = ApiTest;

// A light page on a dark desk, its corners at (100, 80) and (599, 679).
cv::Mat frame_with_page() {
  cv::Mat frame(800, 700, CV_8UC3, cv::Scalar::all(20));
  add_noise(frame, 4);
  frame(cv::Rect(100, 80, 500, 600)) = cv::Scalar::all(230);
  return frame;
}

struct Preview {
  int status = 0;
  std::vector<std::string> lines;  // What the call printed.
  tetragon_type corners{};
};

Preview run_preview(eqpx_preview_params_type params, int reduction, const Image& frame,
                    bool drawn = false) {
  Preview run;
  eqpx_image_type image{};
  testing::internal::CaptureStdout();
  run.status = EQPX_FastCameraPreview(params, reduction, drawn ? &image : nullptr, &run.corners,
                                      frame.record());
  std::istringstream printed(testing::internal::GetCapturedStdout());
  for (std::string line; std::getline(printed, line);) run.lines.push_back(line);
  EXPECT_EQ(image.pixels != nullptr, drawn && run.status == 0);
  EQPX_ReleaseImage(&image);
  return run;
}

// The slots' numbers of the lines, each line checked against the timer's form: a slot that heads
// no group of a hundred, labelled with its number, having run once.
std::vector<int> slots_of(const std::vector<std::string>& lines) {
  static const std::regex form(
      R"(    # {2}(40[0-9]): Number: {5}1  Time: [ 0-9]{6}\.[0-9]{2} Avg: [ 0-9]{6}\.[0-9]{2} )"
      R"(Max: [ 0-9]{6}\.[0-9]{2} \([ 0-9-]{5}\) Min: [ 0-9]{6}\.[0-9]{2} \([ 0-9-]{5}\) ms)");
  std::vector<int> slots;
  for (const std::string& line : lines) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, form)) << line;
    slots.push_back(match.empty() ? 0 : std::stoi(match[1]));
  }
  return slots;
}

TEST_F(CameraPreview, EachStagePrintsItsTimersLineAsItEnds) {
  const Image frame = to_image(frame_with_page(), 72);
  for (const int reduction : {1, 2}) {
    for (const bool drawn : {false, true}) {
      SCOPED_TRACE("reduction " + std::to_string(reduction) + (drawn ? ", drawn" : ""));
      const Preview run = run_preview({}, reduction, frame, drawn);
      ASSERT_EQ(run.status, 0);
      EXPECT_NEAR(run.corners.bottom_right.x, 599, 6);
      EXPECT_EQ(slots_of(run.lines), (drawn ? std::vector{401, 402, 403} : std::vector{401, 402}));
    }
  }
}

TEST_F(CameraPreview, AFailedStagePrintsNothingAndEndsTheCall) {
  const Image page = to_image(frame_with_page(), 72);
  struct Case {
    const char* name;
    Image frame;
    int reduction;
    int status;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {"too small to reduce", make_image({1, 1, 24, 3, 72, 72}), 2, -9, {}},
      {"too small once reduced", make_image({47, 47, 8, 1, 72, 72}), 2, -4, {401}},
      {"too small for the check", make_image({20, 20, 8, 1, 72, 72}), 1, -4, {401}},
      // Detection refuses a resolution below 1 dpi, which the check lets pass with its dpi off.
      {"refused by detection", to_image(frame_with_page(), 1), 2, -3, {401}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Preview run = run_preview({}, c.reduction, c.frame, true);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(slots_of(run.lines), c.slots);
  }
  // A later call starts its slots afresh.
  EXPECT_EQ(slots_of(run_preview({}, 2, page).lines), (std::vector{401, 402}));
}

// The reduction refuses a frame that it would leave without a pixel, and a 1-bit one, before the
// size is checked.
TEST_F(CameraPreview, AFrameThatCannotBeReducedIsABadParameter) {
  for (const int reduction : {2, 3, 4}) {
    for (const ImageFormat& format :
         {ImageFormat{1, 1, 8, 1, 72, 72}, ImageFormat{64, 1, 24, 3, 72, 72},
          ImageFormat{1, 64, 8, 1, 72, 72}, ImageFormat{reduction - 1, 300, 24, 4, 72, 72},
          ImageFormat{300, 300, 1, 1, 72, 72}}) {
      SCOPED_TRACE(std::to_string(format.width) + " x " + std::to_string(format.height) + " of " +
                   std::to_string(format.bits) + " bits, reduced by " + std::to_string(reduction));
      EXPECT_EQ(run_preview({}, reduction, make_image(format)).status, VEQPX_IP_IMAGE_PARAM_ERROR);
    }
  }
  EXPECT_EQ(run_preview({}, 1, make_image({1, 1, 8, 1, 72, 72})).status,
            VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR);
  EXPECT_EQ(run_preview({}, 2, make_image({48, 48, 8, 1, 72, 72})).status, 0);
}

}  // namespace
}  // namespace eqpx

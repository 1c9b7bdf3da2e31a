// Images that no camera would take get a status, never a crash or a hang.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"

namespace test_support {
namespace {

const std::string kScan = "_DeviceType_0" + setting("CSkewDetect.min_valid_dpi=1");
const std::string kFlat = kScan + "_DoNoPageDetection_";

// The first member becomes part of a test's name, so it must be unique and hold only characters
// that googletest accepts there.
const std::pair<const char*, std::string> kJobs[] = {
    {"Photograph", kCropOperations + "_DoBlurAndIlluminationCheck_"},
    {"Scan", kScan + "_DoCropCorrection__DoSkewCorrectionPage__DoSkewCorrectionAlt_"},
    {"Preview", "_DeviceType_2_DoPreview_7"},
    {"PreCrop", kCropOperations + "_DoTextBasedPreCrop_"},
    {"Passport", kCropOperations + "_ProcessMrzDoc_"},
    {"Cheque", kCropOperations + "_ProcessCheckFront_"},
    {"ChequeBack", kCropOperations + "_ProcessCheckBack_"},
    {"Binarize", kFlat + "_DoEnhancedBinarization__DoDespeck_2_Do90DegreeRotation_4"},
    {"Text", kFlat + "_DoBinarization__DoRecognizeTextMP__DoFindTextHP__DoRemoveGraphicLines_"},
    {"GrayText", kFlat + "_DoRecognizeTextMP_" + setting("CFindText.UseOcrGuidedDetection.Bool=1") +
                     setting("CRecText.UseMultithresholdRecognition.Bool=1")},
    {"CleanUp", kFlat + "_DoHoleFill__DoBlankPageDetection__DoBackgroundSmoothing__DoSharpen_1"},
    {"Colour", kFlat + "_DoColorDetection__DoColorDropOut__FinalImageLargerPixelDim_50"},
};

// Every size, content and depth, the resolutions taking turns.
template <class Use>
void for_odd_images(Use use) {
  constexpr int kResolutions[] = {1, 25, 72, 300, 3000};
  int turn = 0;
  for (const cv::Size size : {cv::Size(24, 24), {25, 900}, {900, 24}, {131, 97}}) {
    for (const int level : {0, 255, 128}) {
      cv::Mat gray(size, CV_8UC1, cv::Scalar(level));
      // Only the middle grey gets noise. Black and white stay perfectly flat, which gives the
      // searches an image without a single edge.
      if (level == 128) add_noise(gray, 127);
      for (const int channels : {0, 1, 3, 4}) {
        // Five resolutions against four channel counts share no common factor, so within 20 turns
        // each channel count has met each resolution. The 4 x 3 x 4 = 48 turns are enough for
        // that.
        const int dpi = kResolutions[turn++ % std::size(kResolutions)];
        SCOPED_TRACE(testing::Message() << size << ", level " << level << ", " << channels
                                        << " channels, " << dpi << " dpi");
        cv::Mat pixels;
        // A count of 0 stands for a one-bit image. It still needs one grey plane to be made from,
        // hence the minimum of 1.
        cv::merge(std::vector<cv::Mat>(std::max(channels, 1), gray), pixels);
        use(channels == 0 ? host_bitonal(pixels, dpi) : host_image(pixels, dpi));
      }
    }
  }
}

class OddImages : public testing::TestWithParam<std::pair<const char*, std::string>> {};

TEST_P(OddImages, GetAPageOrAStatus) {
  for_odd_images([](const HostImage& image) {
    // Images of 8 bits go in as their own back too, so the two-sided path runs as well as the
    // one-sided one.
    const Processed result = process(GetParam().second, image, image.bits == 8 ? &image : nullptr);
    // Zero is success and refusals are negative, so a positive status fails. Running out of memory
    // is no valid refusal for images this small.
    ASSERT_LE(result.status, 0);
    ASSERT_NE(result.status, EQPX_IP_MEMORY_ALLOC_ERROR);
    if (result.status == 0) {
      EXPECT_FALSE(result.front.mat().empty());
      // Reading the report throws if its text cannot be used, and the text is then printed with
      // the failure.
      EXPECT_NO_THROW(result.report()) << result.text;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Jobs, OddImages, testing::ValuesIn(kJobs),
                         [](const auto& job) { return job.param.first; });

TEST(OddImagesAlone, HoldNoBand) {
  for_odd_images([](const HostImage& image) {
    // Fields not named here start at zero, so a result that the call leaves alone reads as nothing
    // found.
    mrz_info_type zone{.read_mrz = 1, .find_document = 1};
    EQPX_GetMRZInfo(&zone, image);
    EXPECT_EQ(zone.mrz_found, 0);
    check_info_type cheque{.search_both_directions = 1, .read_text = 1, .find_check_sides = 1};
    EQPX_GetCheckInfo(&cheque, image);
    EXPECT_EQ(cheque.code_line_valid, 0);

    tetragon_type corners;
    char token[EQPX_CORNERS_TOKEN_SIZE];
    // The results of these three calls are not compared with anything: on such images it is enough
    // that the calls return.
    EQPX_FastCameraPreview({}, 2, nullptr, &corners, image);
    EQPX_DetectScaledPage({}, token, {}, image);
    EQPX_IntelligentFieldDetection(image);
  });
}

}  // namespace
}  // namespace test_support

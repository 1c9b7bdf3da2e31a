// The older plugin class through `exec`, over the stand-in kit: its own camera view with the flash
// switch, review views, processor and barcode view, made by the framework by its class name.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/compact/control_layout.h"
#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/platform/base64.h"

namespace webshell::testing {
namespace {

using host::ResultStatus;

// A new host and a new plugin serve each test. Answers pile up in the host under their callback
// name for the whole test, so a check that counts them needs either a name not used before or a
// count taken beforehand.
class Scanwell : public ::testing::Test {
 protected:
  Scanwell() : plugin(host.createPlugin("TVXScanwellPlugin")) {}

  // Hands the action over and drains nothing, so a test can look at the state between the kit's
  // thread and the main queue. The result is false for an action the plugin does not have.
  bool call(std::string_view action, std::string_view json = "[]", const std::string& id = "cb") {
    return host.call(*plugin, action, json, id);
  }
  // Returns everything the callback has heard so far, not just this call's answers: a name used
  // twice brings the earlier answers back too.
  std::vector<Answer> run(std::string_view action, std::string_view json = "[]",
                          const std::string& id = "cb") {
    EXPECT_TRUE(call(action, json, id)) << action;
    host.settle();
    return host.answersFor(id);
  }
  // The callback's one answer; fails the test unless exactly one came.
  Answer only(std::string_view action, std::string_view json = "[]", const std::string& id = "cb") {
    std::vector<Answer> answers = run(action, json, id);
    EXPECT_EQ(answers.size(), 1u) << action << " " << json;
    // The failure is already recorded above; this made-up answer just spares front() an empty
    // vector, which would be undefined behaviour, and lets the test run on.
    if (answers.empty()) return {ResultStatus::NoResult, {}, false, false, id, Origin::AtOnce};
    return answers.front();
  }
  const std::shared_ptr<platform::View>& scroll() { return plugin->webView()->scrollView(); }
  // Picks the page's views of one type, in page order. A hidden view still counts, so an empty
  // list means the view has left the page, not that it is invisible.
  template <typename View>
  std::vector<std::shared_ptr<View>> shown() {
    std::vector<std::shared_ptr<View>> views;
    for (const auto& view : scroll()->subviews()) {
      if (auto typed = std::dynamic_pointer_cast<View>(view)) views.push_back(typed);
    }
    return views;
  }
  // Asked from the kit at each use, so after a second createImageCaptureControl it names the new
  // camera view, not the replaced one.
  std::shared_ptr<standin::Camera> camera() { return host.kit().latestCamera(); }
  void supplyFrames(int count, int width = 64) {
    // Each frame is one pixel wider than the one before (64, then 65 by 48), so the pictures of
    // one batch differ.
    for (int i = 0; i < count; ++i) camera()->supplyFrame({testPicture(width + i, 48)});
  }
  // Walks name, then "image", then "id", and gives an empty text as soon as a step is missing or
  // the ID is no string. Callers therefore check for emptiness before they trust two IDs to
  // differ.
  std::string imageIdOf(const Answer& answer, std::string_view name) {
    const host::Value* id = answer.message.find(name);
    id = id ? id->find("image") : nullptr;
    id = id ? id->find("id") : nullptr;
    return id && id->isString() ? *id->asString() : "";
  }
  // Captures one frame and answers its image ID.
  std::string capture() {
    // A capture control must exist already: without one takePhoto stays silent and back() below
    // would read an empty list. Every capture shares the callback "photo", so the last answer is
    // the one for this frame.
    supplyFrames(1);
    run("imageCapture_takePhoto", "[]", "photo");
    return imageIdOf(host.answersFor("photo").back(), "CaptureResult");
  }
  // Expected errors are built from the kit's own tables by code, so the tests pin the code and not
  // its wording.
  host::Dictionary errorOf(int code) {
    return bridge::tvxError2Dictionary::getDictionaryFromErrorCode(host.kit().errors(), code);
  }
  std::vector<std::string> logLines() { return host.platform().systemLog().lines(); }
  // Compares the beginning of each line only, so text after the given start does not matter.
  bool logged(std::string_view start) {
    for (const std::string& line : logLines()) {
      if (line.starts_with(start)) return true;
    }
    return false;
  }

  // Must stay declared before the plugin: members are initialised in this order and the
  // constructor calls the host to make the plugin. Destruction runs the other way, so the plugin
  // reference goes first.
  TestHost host;
  std::shared_ptr<host::Plugin> plugin;
};

TEST(ScanwellClasses, TheFrameworkMakesEitherPluginByItsClassName) {
  TestHost host;
  const std::shared_ptr<host::Plugin> compact = host.createPlugin("TVXScanwellPlugin");
  ASSERT_TRUE(std::dynamic_pointer_cast<bridge::TVXScanwellPlugin>(compact));
  EXPECT_TRUE(std::dynamic_pointer_cast<plugin::tvxPlugin>(host.createPlugin("tvxPlugin")));
  EXPECT_FALSE(host.createPlugin("ScanwellPlugin"));
  // Each keeps to its own actions.
  EXPECT_FALSE(host.call(*compact, "qafGetTotalImages"));
  EXPECT_FALSE(host.call("getNativeVersion"));
}

// Every action on a new plugin with [], [null] and [7]: a missing or odd argument reads as no
// options, so each answers as it does without options, or stays silent where it has nothing to
// drive yet.
TEST_F(Scanwell, EveryActionAnswersOnceOrStaysSilentWithoutOptions) {
  // The defaults describe the commonest row, one answer that frees its callback and carries no
  // message, which prints as "null". Rows that keep the callback are those whose control or work
  // may still answer later.
  struct Case {
    std::string_view action;
    std::optional<ResultStatus> status;  // none: silent
    bool keep = false;
    std::string_view message = "null";
  };
  const Case cases[] = {
      {"plugin_reset", ResultStatus::Ok, false, R"("Plugin Reset")"},
      {"getNativeVersion", ResultStatus::Ok, false, R"("1.1.0.0.0.0")"},
      {"echo", ResultStatus::Ok},
      {"createImageCaptureControl", ResultStatus::Ok, false, R"({"id":"id:rev"})"},
      {"imageCapture_setOptions", ResultStatus::Ok},
      {"imageCapture_takePhoto", std::nullopt},
      {"imageCapture_startContinuousCapture", std::nullopt},
      {"imageCapture_stopContinuousCapture", std::nullopt},
      {"createSpinner", std::nullopt},
      {"spinner_setOptions", std::nullopt},
      // Shows the image and starts a quick analysis, which no processor finishes.
      {"createImageReviewControl", ResultStatus::NoResult, true},
      {"imageReview_setOptions", ResultStatus::Ok},
      {"createImageProcessor", ResultStatus::Ok, false, R"({"id":"id:ip"})"},
      {"imageProcessor_setOptions", ResultStatus::Ok},
      {"imageProcessor_processImage", ResultStatus::NoResult, true},
      {"createBarcodeCaptureControl", ResultStatus::Ok, true, R"({"id":"id:barcode"})"},
      {"barcodeCapture_setOptions", ResultStatus::Ok, true},
      {"image_getBase64ImageData", ResultStatus::Ok, false,
       R"({"imageData":"AAAA","mimeType":"image/tiff"})"},
  };
  // Fails when a row is added or dropped without this number being changed too; 18 actions with
  // three argument texts make 54 calls below.
  ASSERT_EQ(std::size(cases), 18u);
  for (const Case& expected : cases) {
    for (std::string_view arguments : {"[]", "[null]", "[7]"}) {
      SCOPED_TRACE(std::string(expected.action) + " " + std::string(arguments));
      // A new plugin for each call keeps views, processors and callbacks of earlier rows from
      // changing the answer. The host is shared, though, so the callback name joins action and
      // arguments, as in "echo[null]", to keep the answers apart.
      const std::shared_ptr<host::Plugin> fresh = host.createPlugin("TVXScanwellPlugin");
      const std::string id = std::string(expected.action) + std::string(arguments);
      ASSERT_TRUE(host.call(*fresh, expected.action, arguments, id));
      host.settle();
      const std::vector<Answer> answers = host.answersFor(id);
      if (!expected.status) {
        // Looked at after settle, so an answer still waiting in a queue would be caught as well.
        EXPECT_TRUE(answers.empty());
        continue;
      }
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0].status, *expected.status);
      EXPECT_EQ(answers[0].keepCallback, expected.keep);
      EXPECT_EQ(toJson(answers[0].message), expected.message);
    }
  }
}

TEST_F(Scanwell, EchoAnswersItsTextOrTheNativeVersion) {
  // This one word is a key for the version; other texts come back as they are. The percent signs
  // below show that the text is not taken as a format, neither in the answer nor in the log.
  EXPECT_EQ(only("echo", R"(["nativeVersion"])", "a").message, host::Value("1.1.0.0.0.0"));
  EXPECT_EQ(only("echo", R"(["50%"])", "b").message, host::Value("50%"));
  // Has to come before the calls whose log lines are looked for below.
  host.services().logging().enableSdkConsoleLogging(true);
  only("echo", R"(["%@ here"])", "c");
  only("getNativeVersion", "[]", "d");
  EXPECT_TRUE(logged("Echo: %@ here"));
  EXPECT_TRUE(logged("Native version is 1.1.0.0.0.0"));
}

TEST_F(Scanwell, CaptureControlFillsThePageOrTheGivenLayout) {
  // A width of 0 makes the whole layout count as absent: the y of 100 and the height of 9 are
  // dropped too, and the view takes the page's bounds.
  only("createImageCaptureControl", R"([{"Layout": {"x": 0, "y": 100, "width": 0, "height": 9}}])",
       "a");
  EXPECT_EQ(camera()->frame(), scroll()->bounds());
  const Answer made = only("createImageCaptureControl",
                           R"([{"Layout": {"x": 0, "y": 100, "width": 320, "height": 400}}])", "b");
  EXPECT_EQ(made.message, host::Value(host::Dictionary{{"id", "id:rev"}}));
  // The first camera view and its switch are gone; the new ones are on the page in that order.
  ASSERT_EQ(scroll()->subviews().size(), 2u);
  EXPECT_EQ(scroll()->subviews()[0], camera());
  EXPECT_EQ(camera()->frame(), (platform::Rect{0, 100, 320, 400}));
  const auto flash = shown<platform::SegmentedControl>();
  ASSERT_EQ(flash.size(), 1u);
  // The switch is centred across the camera view and starts 50 above its lower edge: x is 0 + (320
  // - 165) / 2 = 77.5 and y is 100 + 400 - 50 = 450.
  EXPECT_EQ(flash[0]->frame(), (platform::Rect{77.5, 450, 165, 40}));
  EXPECT_EQ(flash[0]->titles(), (std::vector<std::string>{"Auto", "On", "Off"}));
  EXPECT_EQ(flash[0]->selectedSegmentIndex(), 0);

  // The switch follows the view down, and "visible" hides both.
  only("imageCapture_setOptions",
       R"([{"Layout": {"x": 10, "y": 0, "width": 200, "height": 300, "visible": false}}])", "c");
  // By the same rule x is 10 + (200 - 165) / 2 = 27.5 and y is 0 + 300 - 50 = 250, so the switch
  // is placed relative to the view's origin, not the page's.
  EXPECT_EQ(flash[0]->frame(), (platform::Rect{27.5, 250, 165, 40}));
  EXPECT_TRUE(camera()->hidden());
  EXPECT_TRUE(flash[0]->hidden());
}

TEST_F(Scanwell, CaptureOptionsReachTheCriteriaAndTheView) {
  only("createImageCaptureControl", "[]", "a");
  const auto experience = host.kit().latestDocument();
  // Refers to the criteria object itself, so the checks after each later call read what that call
  // wrote into it.
  const auto& criteria = *experience->criteria();
  // Taken beforehand because making the control may already have handed criteria over; three
  // option groups in one call must add just one handover.
  const int handovers = experience->criteriaHandovers();
  only("imageCapture_setOptions", R"([{
      "LevelingOptions": {"levelThresholdPitch": 12, "levelThresholdRoll": "7",
                          "deviceDeclinationPitch": 3, "deviceDeclinationRoll": -4,
                          "stabilityDelay": 60},
      "CaptureOptions": {"FlashMode": 1, "zoomAxisThreshold": 80},
      "FrameOptions": {"enabled": true, "width": 400, "height": 300, "borderColor": "FF000080"}}])",
       "b");
  EXPECT_EQ(criteria.pitchThreshold, 12);
  // Given as the text "7": numeric texts are read as numbers here.
  EXPECT_EQ(criteria.rollThreshold, 7);
  EXPECT_EQ(criteria.stabilityThreshold, 60);
  EXPECT_EQ(camera()->deviceDeclinationPitch(), 3);
  EXPECT_EQ(camera()->deviceDeclinationRoll(), -4);
  // The page's FlashMode 1 means Off, while segment 1 of the switch means On: the two numberings
  // differ and must not be merged.
  EXPECT_EQ(camera()->flash(), static_cast<int>(kit::FlashMode::Off));
  // One option from the page sets the thresholds of both axes.
  EXPECT_EQ(criteria.documentDetectionSettings.longAxisThreshold, 80);
  EXPECT_EQ(criteria.documentDetectionSettings.shortAxisThreshold, 80);
  // The shorter side over the longer, 300 / 400 = 0.75, whichever of the two is called the width.
  EXPECT_DOUBLE_EQ(criteria.documentDetectionSettings.detection.targetFrameAspectRatio, 0.75);
  EXPECT_EQ(experience->guidanceFrameColor, platform::Color::rgba(255 / 256.0, 0, 0, 128 / 256.0));
  EXPECT_EQ(experience->criteriaHandovers(), handovers + 1);

  // Flash 3 is no mode here; a portrait frame gives the same ratio; a disabled frame and a
  // hash-sign colour.
  only("imageCapture_setOptions", R"([{"CaptureOptions": {"FlashMode": 3},
      "FrameOptions": {"enabled": true, "width": 300, "height": 400, "borderColor": "#FF000080"}}])",
       "c");
  EXPECT_EQ(camera()->flash(), static_cast<int>(kit::FlashMode::Off));
  EXPECT_DOUBLE_EQ(criteria.documentDetectionSettings.detection.targetFrameAspectRatio, 0.75);
  // A colour text that cannot be read gives the clear colour; the one set by the previous call is
  // not kept.
  EXPECT_EQ(experience->guidanceFrameColor, platform::Color::clear());
  only("imageCapture_setOptions",
       R"([{"FrameOptions": {"enabled": false, "width": 100, "height": 400}}])", "d");
  // Had the disabled frame been read, the ratio would now be 100 / 400 = 0.25.
  EXPECT_DOUBLE_EQ(criteria.documentDetectionSettings.detection.targetFrameAspectRatio, 0.75);

  // The switch's segments: "Auto", "On", "Off".
  const auto flash = shown<platform::SegmentedControl>().at(0);
  // The order matters: the camera stands at Off, so going On, Off, Auto changes the mode at each
  // step and no check can pass on a value left from before.
  constexpr std::pair<int, kit::FlashMode> kSegments[] = {
      {1, kit::FlashMode::On}, {2, kit::FlashMode::Off}, {0, kit::FlashMode::Auto}};
  for (const auto& [segment, mode] : kSegments) {
    flash->select(segment);
    EXPECT_EQ(camera()->flash(), static_cast<int>(mode));
  }
}

TEST(ScanwellColours, HexTextsReadAsRedGreenBlueAlphaBytesOver256) {
  struct Case {
    std::string_view text;
    std::optional<platform::Rgba> colour;
  };
  // A power of two, so products such as 255 * kStep are exact and the colours can be compared for
  // equality without a tolerance.
  constexpr double kStep = 1 / 256.0;
  // An "0x" and leading white space are skipped, and reading stops at the first character that is
  // no hex digit, so 10203040zz gives 16, 32, 48 and 64. Ten digits overflow 32 bits and read as
  // the largest value, every byte 255. Text without a leading hex digit gives no colour at all.
  const Case cases[] = {
      {"FF000080", platform::Rgba{255 * kStep, 0, 0, 128 * kStep}},
      {"0x00ff00ff", platform::Rgba{0, 255 * kStep, 0, 255 * kStep}},
      {" \n10203040zz", platform::Rgba{16 * kStep, 32 * kStep, 48 * kStep, 64 * kStep}},
      {"80", platform::Rgba{0, 0, 0, 128 * kStep}},  // a short number fills from the alpha up
      {"123456789A", platform::Rgba{255 * kStep, 255 * kStep, 255 * kStep, 255 * kStep}},
      {"#FF000080", std::nullopt},
      {"zz", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& expected : cases) {
    SCOPED_TRACE(expected.text);
    const std::optional<platform::Color> colour = bridge::colorFromHexString(expected.text);
    ASSERT_EQ(colour.has_value(), expected.colour.has_value());
    if (colour) {
      EXPECT_EQ(colour->components(), expected.colour);
    }
  }
  // Layout entries are single-precision numbers or numeric texts; a missing one reads 0.
  const host::Value layout = fromJson(R"({"x": 0.1, "y": "20", "width": 320})");
  // 0.1 has no exact binary form, and its float widened to double differs from the double 0.1, so
  // the expected value must take the same way through float.
  EXPECT_EQ(bridge::ControlLayout::parseLayout(layout.asDictionary()),
            (platform::Rect{static_cast<double>(0.1f), 20, 320, 0}));
  EXPECT_EQ(bridge::ControlLayout::parseLayout(nullptr), platform::Rect{});
}

TEST_F(Scanwell, EachPictureAnswersTheCaptureCallbackFromTheMainQueue) {
  only("createImageCaptureControl",
       R"([{"Layout": {"x": 0, "y": 100, "width": 320, "height": 400}}])", "a");
  supplyFrames(1);
  // Sent with call, since run would drain the main queue as well and hide the step between the two
  // threads checked next.
  ASSERT_TRUE(call("imageCapture_takePhoto", "[]", "photo"));
  // The kit delivers on its thread; the spinner and the result wait for the main queue.
  host.kit().cameraThread().drain();
  EXPECT_TRUE(host.answersFor("photo").empty());
  EXPECT_TRUE(shown<platform::Spinner>().empty());
  host.settle();
  const std::vector<Answer> answers = host.answersFor("photo");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok());
  // Kept because later pictures answer at the same callback.
  EXPECT_TRUE(answers[0].keepCallback);
  EXPECT_EQ(answers[0].origin, Origin::MainQueue);
  EXPECT_FALSE(imageIdOf(answers[0], "CaptureResult").empty());
  const auto spinner = shown<platform::Spinner>();
  ASSERT_EQ(spinner.size(), 1u);
  EXPECT_TRUE(spinner[0]->isAnimating());
  // Centred on the camera view: x is (320 - 80) / 2 = 120 and y is 100 + (400 - 80) / 2 = 260.
  EXPECT_EQ(spinner[0]->frame(), (platform::Rect{120, 260, 80, 80}));
  EXPECT_EQ(scroll()->subviews().back(), spinner[0]);

  // The page hides it; the spinner only leaves the page.
  run("spinner_setOptions", R"([{"visible": false}])", "s");
  EXPECT_TRUE(shown<platform::Spinner>().empty());
  EXPECT_TRUE(host.answersFor("s").empty());
}

TEST_F(Scanwell, ContinuousCaptureNamesEachPictureOnTheLatestCallback) {
  only("createImageCaptureControl", "[]", "a");
  supplyFrames(2);
  ASSERT_TRUE(call("imageCapture_startContinuousCapture", "[]", "go"));
  host.kit().cameraThread().drain();  // both pictures arrive before the main queue runs
  // Sent after both pictures have arrived but before the main queue tells them. Both answers go to
  // "stop", so the callback is chosen when the main queue runs, not when the picture comes.
  ASSERT_TRUE(call("imageCapture_stopContinuousCapture", "[]", "stop"));
  host.settle();
  EXPECT_TRUE(host.answersFor("go").empty());
  const std::vector<Answer> answers = host.answersFor("stop");
  ASSERT_EQ(answers.size(), 2u);
  const std::string first = imageIdOf(answers[0], "CaptureResult");
  const std::string second = imageIdOf(answers[1], "CaptureResult");
  EXPECT_FALSE(first.empty());
  // Each waiting picture keeps its own image; had both answers read the current image when told,
  // the IDs would be equal.
  EXPECT_NE(first, second);
  EXPECT_TRUE(answers[0].keepCallback && answers[1].keepCallback);
}

TEST_F(Scanwell, ProcessingAnswersItsResultOrItsFailure) {
  only("createImageCaptureControl", "[]", "a");
  only("createImageProcessor", R"([{"BasicOptions": {"desiredColorMode": 1}}])", "p");
  // No image yet: the processor refuses at once.
  std::vector<Answer> refused = run("imageProcessor_processImage", "[]", "none");
  // The first answer carries nothing and just holds the callback open; the outcome follows as the
  // second.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].status, ResultStatus::NoResult);
  EXPECT_TRUE(refused[0].keepCallback);
  EXPECT_EQ(refused[1].status, ResultStatus::Error);
  EXPECT_EQ(refused[1].message, host::Value(errorOf(20481)));

  const std::string captured = capture();
  const auto processor = host.kit().latestProcessor();
  // Serves for one run: the later processImage succeeds without any new script.
  processor->scriptProcessingFailure(5);
  std::vector<Answer> failed = run("imageProcessor_processImage", "[]", "fail");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[1].status, ResultStatus::Error);
  EXPECT_EQ(failed[1].message, host::Value(errorOf(5)));
  // Told from within the kit's own call, unlike a captured picture, which goes through the main
  // queue.
  EXPECT_EQ(failed[1].origin, Origin::Kit);

  // The captured image is still the current one.
  host.platform().deviceModel().setHardwareModel("iPad3,1");
  only("createImageReviewControl", "[]", "rev");
  EXPECT_EQ(host.kit().latestReview()->image()->getImageID(), captured);

  std::vector<Answer> processed = run("imageProcessor_processImage", "[]", "ok");
  ASSERT_EQ(processed.size(), 2u);
  EXPECT_TRUE(processed[1].ok());
  EXPECT_FALSE(processed[1].keepCallback);
  const std::string output = imageIdOf(processed[1], "ProcessResult");
  EXPECT_FALSE(output.empty());
  EXPECT_NE(output, captured);
  // A success makes the output the current image, which SetImage then shows; its source ID still
  // leads back to the captured one.
  only("imageReview_setOptions", R"([{"SetImage": true}])", "rev2");
  EXPECT_EQ(host.kit().latestReview()->image()->getImageID(), output);
  EXPECT_EQ(host.kit().latestReview()->image()->imageSourceID(), captured);
}

TEST_F(Scanwell, ProcessorOptionsMakeTheProfiles) {
  // Covers the looser inputs too: "YES" as a text counts as true, and a colour mode of -2 gives 24
  // bits.
  only("createImageProcessor", R"([{"BasicOptions": {"enableCrop": true, "enableDeskew": "YES",
      "enableRotate": true, "desiredColorMode": -2, "desiredResolution": 300,
      "longEdgeLength": 11.5, "shortEdgeLength": 8.5, "processedImageQuality": 60}}])",
       "p");
  const auto processor = host.kit().latestProcessor();
  const auto basic = processor->basicSettingsProfile();
  EXPECT_EQ(basic->doCrop, 1);
  EXPECT_TRUE(basic->doDeskew);
  EXPECT_EQ(basic->doRotate, kit::ROTATE_AUTO);
  EXPECT_EQ(basic->outputBitDepth, 24);
  EXPECT_EQ(basic->outputDPI, 300);
  EXPECT_FLOAT_EQ(basic->inputDocLongEdge, 11.5f);
  EXPECT_FLOAT_EQ(basic->inputDocShortEdge, 8.5f);
  EXPECT_EQ(processor->processedImageJpegQuality(), 60);
  // A missing colour mode is 1 bit, a missing quality 75.
  only("imageProcessor_setOptions", R"([{"BasicOptions": {}}])", "q");
  EXPECT_EQ(processor->basicSettingsProfile()->outputBitDepth, 1);
  EXPECT_EQ(processor->processedImageJpegQuality(), 75);
  // An operations string replaces the basic options whole.
  only("imageProcessor_setOptions", R"([{"AdvancedOptions": {"advancedSettings": "_DoCrop_"},
      "BasicOptions": {"processedImageQuality": 10}}])",
       "r");
  EXPECT_EQ(processor->imagePerfectionProfile()->ipOperations, "_DoCrop_");
  // Still the 75 from the call before: the quality of 10 sent beside the operations string was not
  // applied.
  EXPECT_EQ(processor->processedImageJpegQuality(), 75);
  // Three calls, one preparation: setting options works on the processor already made.
  EXPECT_EQ(host.kit().processorInitializations(), 1);
}

TEST_F(Scanwell, CurrentImageAsBase64Tiff) {
  only("createImageCaptureControl", "[]", "a");
  capture();
  const Answer data = only("image_getBase64ImageData", "[]", "data");
  EXPECT_EQ(data.at("mimeType"), host::Value("image/tiff"));
  const auto bytes = platform::base64Decode(*data.at("imageData").asString());
  ASSERT_TRUE(bytes && bytes->size() > 4);
  // The two TIFF byte orders, "II" for little-endian and "MM" for big-endian. The explicit length
  // of 4 is needed because each text holds a zero byte, where a plain string would end.
  const std::string magic(bytes->begin(), bytes->begin() + 4);
  EXPECT_TRUE(magic == std::string("II*\0", 4) || magic == std::string("MM\0*", 4));
}

TEST_F(Scanwell, ReviewStartsAQuickAnalysisOnNewerModelsOnly) {
  only("createImageCaptureControl", "[]", "a");
  const std::string captured = capture();
  only("createImageProcessor", "[]", "p");
  const auto processor = host.kit().latestProcessor();

  // No outcome scripted: the analysis is refused and says so.
  const Answer refused = only("createImageReviewControl", "[]", "r0");
  EXPECT_EQ(refused.status, ResultStatus::Error);
  EXPECT_EQ(refused.message, host::Value(errorOf(20489)));
  const auto first = host.kit().latestReview();

  // A replaced view leaves the page; the preview always goes to the first review view.
  kit::tvxQAFQuickAnalysisFeedback feedback;
  // 30 wide, while the captured frame is 64 wide, so the width tells the preview from the captured
  // image.
  feedback.quickReviewUIImage = testPicture(30, 20);
  processor->scriptQuickAnalysis({0, feedback});
  std::vector<Answer> analysed = run("createImageReviewControl", "[]", "r1");
  const auto second = host.kit().latestReview();
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->superview(), scroll());
  ASSERT_EQ(analysed.size(), 2u);
  EXPECT_EQ(analysed[0].status, ResultStatus::NoResult);
  EXPECT_TRUE(analysed[0].keepCallback);
  EXPECT_TRUE(analysed[1].ok());
  EXPECT_FALSE(analysed[1].keepCallback);
  EXPECT_EQ(analysed[1].message, host::Value(host::Dictionary{{"id", "id:rev"}}));
  EXPECT_EQ(second->image()->imageWidth(), 30);

  const std::string firstPreview = second->image()->getImageID();
  processor->scriptQuickAnalysis({0, feedback});
  run("createImageReviewControl", R"([{"Mode": false}])", "post");
  EXPECT_EQ(host.kit().latestReview()->image()->getImageID(), captured);
  // A changed ID shows that this is the new analysis's preview and not the one left from "r1". It
  // went to the view made before, while the view made with Mode false shows the captured image.
  EXPECT_NE(second->image()->getImageID(), firstPreview);
  EXPECT_EQ(second->image()->imageWidth(), 30);

  // The older models answer at once, in any case of their identifier.
  host.platform().deviceModel().setHardwareModel("IPAD3,1");
  const Answer older = only("createImageReviewControl", R"([{"Mode": 1}])", "r2");
  EXPECT_EQ(older.message, host::Value(host::Dictionary{{"id", "id:rev"}}));
  EXPECT_EQ(toJson(only("imageReview_setOptions", R"([{"SetImage": true}])", "r3").message),
            "null");
}

TEST_F(Scanwell, EachReviewViewIsMadeAfterItsClassIsPrepared) {
  host.services().logging().enableSdkConsoleLogging(true);
  for (const char* options : {"[]", R"([{"Mode": 1}])"}) {
    // Cleared each round so that the line index taken below counts from this round's first line.
    host.platform().systemLog().clear();
    run("createImageReviewControl", options, "r");
    const std::vector<std::string> lines = logLines();
    const std::size_t prepared = host.kit().reviewPreparedAfterLines();
    // Guards both neighbours read below: with prepared at 0 the index prepared - 1 would wrap
    // round, and prepared + 1 must still be inside the list.
    ASSERT_TRUE(prepared > 0 && prepared + 1 < lines.size()) << options;
    EXPECT_EQ(lines[prepared - 1], "createImageReviewControl");
    EXPECT_EQ(lines[prepared], "Review Control about to create ");
    EXPECT_EQ(lines[prepared + 1], "Review Control created");
    EXPECT_TRUE(host.kit().latestReview()->madeAfterPreparation());
  }
  // One for each round: the class is prepared again for every view, not once for the plugin.
  EXPECT_EQ(host.kit().reviewInitializations(), 2);
}

TEST_F(Scanwell, BarcodeOptionsUseTheirOwnSymbologyNumbers) {
  host.services().logging().enableSdkConsoleLogging(true);
  const Answer made = only("createBarcodeCaptureControl", R"([{
      "Layout": {"x": 10, "y": 20, "width": 300, "height": 200},
      "BarcodeOptions": {"symbologies": ["qr", "DATAMATRIX", "x"], "searchDirection": 15,
                         "guidingLineMode": 2}}])",
                           "bar");
  EXPECT_TRUE(made.keepCallback);
  const auto view = host.kit().latestBarcode();
  EXPECT_EQ(view->superview(), scroll());
  EXPECT_EQ(view->frame(), (platform::Rect{10, 20, 300, 200}));
  // Names match in any letter case, and the unknown "x" is logged and skipped without spoiling the
  // rest of the list.
  EXPECT_EQ(view->symbologies(), (std::vector<int>{2, 3}));
  // The number is a set of bits read in pairs: 15 is 3 + 12, so both pairs are whole. The 5 sent
  // below has one bit of each pair, 1 and 4, and so changes nothing.
  EXPECT_EQ(view->searchDirection(), (std::vector<int>{3, 12}));
  EXPECT_EQ(view->guidingLine(), 2);
  EXPECT_TRUE(logged("Unrecognized barcode symbology: x"));

  // Half a direction pair sets nothing, and the list is set empty.
  only("barcodeCapture_setOptions",
       R"([{"BarcodeOptions": {"searchDirection": 5, "guidingLineMode": 3}}])", "set");
  EXPECT_EQ(view->searchDirection(), (std::vector<int>{3, 12}));
  // 3 is not accepted as a guiding line, so the 2 stays. The symbologies behave differently:
  // leaving them out empties the list.
  EXPECT_EQ(view->guidingLine(), 2);
  EXPECT_TRUE(view->symbologies().empty());
}

TEST_F(Scanwell, EachBarcodeAnswersAndReadingGoesOn) {
  only("createBarcodeCaptureControl", "[]", "bar");
  const auto view = host.kit().latestBarcode();
  kit::tvxQAFBarCodeResult next;
  next.value = "DEF";
  view->queueBarcode({next, testPicture(8, 8)});
  auto compact = std::dynamic_pointer_cast<bridge::TVXScanwellPlugin>(plugin);
  // Posted to the kit's thread, where such results come from; the captured pointer keeps the
  // plugin alive until the job has run.
  host.kit().cameraThread().post([compact] {
    kit::tvxQAFBarCodeResult found;
    found.value = "ABC";
    compact->barcodeFound(found, nullptr);
  });
  host.settle();
  const std::vector<Answer> answers = host.answersFor("bar");
  // The first is the answer to making the control. The two barcodes carry "id:rev", not the
  // "id:barcode" given there.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(toJson(answers[1].message), R"({"barcodeValue":"ABC","id":"id:rev"})");
  EXPECT_EQ(toJson(answers[2].message), R"({"barcodeValue":"DEF","id":"id:rev"})");
  EXPECT_TRUE(answers[2].keepCallback);
  EXPECT_EQ(answers[2].origin, Origin::Kit);
  EXPECT_FALSE(logged("Barcode detected"));
}

TEST_F(Scanwell, ResetLeavesNoViewsAndKeepsTheCallbacks) {
  only("createImageCaptureControl", "[]", "a");
  capture();
  run("createImageReviewControl", "[]", "r");
  only("createBarcodeCaptureControl", "[]", "bar");
  EXPECT_FALSE(scroll()->subviews().empty());
  EXPECT_EQ(only("plugin_reset", "[]", "reset").message, host::Value("Plugin Reset"));
  EXPECT_TRUE(scroll()->subviews().empty());
  // The reset gives up the barcode view altogether and does not merely take it off the page.
  EXPECT_FALSE(host.kit().latestBarcode());
  // A picture that the kit delivered just before the reset still answers, but brings no spinner
  // back onto the emptied page.
  only("createImageCaptureControl", "[]", "a1");
  supplyFrames(1);
  const std::size_t answered = host.answersFor("photo").size();
  ASSERT_TRUE(call("imageCapture_takePhoto", "[]", "photo"));
  // Leaves the picture delivered but its main queue work still waiting, so that the reset runs in
  // between; only then settles the queue.
  host.kit().cameraThread().drain();
  only("plugin_reset", "[]", "reset2");
  EXPECT_TRUE(scroll()->subviews().empty());
  ASSERT_EQ(host.answersFor("photo").size(), answered + 1);
  EXPECT_FALSE(imageIdOf(host.answersFor("photo").back(), "CaptureResult").empty());
  // The current image went with the reset.
  EXPECT_EQ(only("image_getBase64ImageData", "[]", "data").at("imageData"), host::Value("AAAA"));
  // The capture callback outlives the reset.
  only("createImageCaptureControl", "[]", "a2");
  supplyFrames(1);
  const std::size_t before = host.answersFor("photo").size();
  camera()->setReportsCaptureEvents(false);
  // Taken at the camera itself, with no action that would name a callback, so an answer at "photo"
  // shows that the one named before the resets is still in use.
  camera()->forceTakePicture();
  host.settle();
  EXPECT_EQ(host.answersFor("photo").size(), before + 1);
}

}  // namespace
}  // namespace webshell::testing

// The guided experiences through `exec`: binding with the capture control ID, their options in
// and out, the shared message and look-and-feel forms, the tutorial watch and destroy.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "test_host.h"
#include "tests/support/documents.h"
#include "webshellplugin/controls/control_base.h"

namespace webshell::testing {
namespace {

constexpr const char* kShown =
    R"([{"x": 0, "y": 0, "width": 320, "height": 400, "visibility": true}])";

class Experiences : public ::testing::Test {
 protected:
  Experiences() {
    host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
    host.platform().randomSource().scriptDraws(9999, {41});
    id = std::to_string(
        static_cast<int>(host.answer("qajGetImageCaptureControlID").message.number()));
  }
  void bindDocument() { ASSERT_TRUE(host.answer("qajDCBindCaptureControl", "[" + id + "]").ok()); }
  Answer setDocument(const std::string& options) {
    return host.answer("qajDCSetOptions", "[" + options + "]");
  }
  host::Value documentOptions() { return host.answer("qajDCGetOptions").message; }
  std::shared_ptr<standin::DocumentExperience> document() { return host.kit().latestDocument(); }

  TestHost host;
  std::string id;
};

TEST_F(Experiences, BindsOnlyWithTheDrawnId) {
  EXPECT_EQ(id, "42");
  const Answer wrong = host.answer("qajDCBindCaptureControl", "[41]");
  EXPECT_EQ(wrong.message, host::Value("Invalid Capture Control ID"));
  EXPECT_EQ(wrong.origin, Origin::MainQueue);
  EXPECT_EQ(host.answer("qajDCTakePicture").message,
            host::Value("Please create document experience object"));
  bindDocument();
  const auto first = document();
  bindDocument();
  EXPECT_EQ(document(), first);
  EXPECT_EQ(host.answer("qajDCBindCaptureControl", R"([{"id": 42}])").message,
            host::Value("The parameters you have sent are incorrect."));
}

TEST_F(Experiences, TakePictureReachesTheLastImageListener) {
  host.answer("qajAddImageCapturedListener", "[]", "A");
  host.answer("qajDCAddImageCapturedListener", "[]", "B");
  ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok());
  bindDocument();
  host.kit().latestCamera()->supplyFrame({testPicture(40, 30), std::nullopt, 0});
  const Answer taken = host.answer("qajDCTakePicture");
  EXPECT_TRUE(taken.ok());
  EXPECT_EQ(host.answersFor("A").size(), 1u);
  const std::vector<Answer> b = host.answersFor("B");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1].origin, Origin::MainQueue);
  EXPECT_EQ(b[1].at("height"), host::Value(40));
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
}

TEST_F(Experiences, DocumentOptionsReadBack) {
  bindDocument();
  EXPECT_TRUE(setDocument(R"({"CaptureCriteria": {"focusEnabled": true, "pitchThreshold": 12.7,
      "glareThresholdiOS": 0.25, "glareThreshold": 0.9,
      "DocumentDetectionSettings": {"edgeDetection": "gpubased", "shortEdgeThreshold": 30,
        "DetectionSettings": {"aspectRatio": 0.75, "toleranceFraction": 0.2,
                              "centerPoint": {"x": 0.5}}}},
      "RotateMessage": {"message": "turn"}})")
                  .ok());
  const host::Value options = documentOptions();
  const host::Value& criteria = *options.find("CaptureCriteria");
  EXPECT_EQ(*criteria.find("focusEnabled"), host::Value(1));
  EXPECT_EQ(*criteria.find("pitchThreshold"), host::Value(12));
  EXPECT_EQ(*criteria.find("glareThresholdiOS"), host::Value(0.25));
  const host::Value& settings = *criteria.find("DocumentDetectionSettings");
  EXPECT_EQ(*settings.find("edgeDetection"), host::Value("GPUBased"));
  EXPECT_EQ(*settings.find("shortEdgeThreshold"), host::Value(30));
  const host::Value& detection = *settings.find("DetectionSettings");
  EXPECT_EQ(*detection.find("aspectRatio"), host::Value(0.75f));
  EXPECT_EQ(*detection.find("toleranceFraction"), host::Value(0.2f));
  EXPECT_EQ(*detection.find("centerPoint"),
            host::Value(host::Dictionary{{"x", 0.0f}, {"y", 0.0f}}));
  EXPECT_EQ(options.find("RotateMessage"), nullptr);
  EXPECT_EQ(document()->message(kit::ExperienceMessage::Rotate)->message, "turn");
  EXPECT_EQ(document()->criteriaHandovers(), 1);
  // An unknown word keeps the detector and still succeeds.
  EXPECT_TRUE(setDocument(R"({"CaptureCriteria": {"DocumentDetectionSettings":
      {"edgeDetection": "canny"}}})")
                  .ok());
  EXPECT_EQ(*documentOptions()
                 .find("CaptureCriteria")
                 ->find("DocumentDetectionSettings")
                 ->find("edgeDetection"),
            host::Value("GPUBased"));
  EXPECT_EQ(host.answer("qajDCGetDefaultGlareThreshold").message, host::Value("0.5"));
}

TEST_F(Experiences, MessageOptionsAndColours) {
  host.platform().fontList().addFont("HelveticaNeue");
  host.platform().fontList().addFont("Courier");
  bindDocument();
  const auto answerOf = [&](const char* key) { return *documentOptions().find(key); };
  setDocument(R"({"UserInstructionMessage": {"message": "m"}})");
  EXPECT_EQ(*answerOf("UserInstructionMessage").find("orientation"), host::Value("LANDSCAPE"));
  EXPECT_EQ(*answerOf("UserInstructionMessage").find("fontiOS"), host::Value(host::Dictionary{}));
  EXPECT_EQ(*answerOf("UserInstructionMessage").find("fontAndroid"),
            host::Value(host::Dictionary{}));
  setDocument(R"({"UserInstructionMessage": {"orientation": "portrait", "visible": false,
      "textColor": "#A0C0E0", "backgroundColor": " #ff0000\n",
      "size": {"width": 10, "height": 40}, "position": {"x": 0, "y": 0},
      "fontiOS": {"fontName": "Courier", "fontSize": -1}}})");
  host::Value message = answerOf("UserInstructionMessage");
  EXPECT_EQ(*message.find("orientation"), host::Value("PORTRAIT"));
  EXPECT_EQ(*message.find("visible"), host::Value(false));
  EXPECT_EQ(*message.find("textColor"), host::Value("#FFA0C0E0"));
  EXPECT_EQ(*message.find("backgroundColor"), host::Value("#FFFF0000"));
  EXPECT_EQ(*message.find("fontiOS"),
            host::Value(host::Dictionary{{"fontName", "Courier"}, {"fontSize", 20.0}}));
  setDocument(R"({"UserInstructionMessage": {"size": {"width": -5, "height": 40},
      "position": {"x": 10, "y": -1}, "fontiOS": {"fontName": "HelveticaNeue", "fontSize": -1}}})");
  message = answerOf("UserInstructionMessage");
  EXPECT_EQ(*message.find("size"),
            host::Value(host::Dictionary{{"width", 10.0}, {"height", 40.0}}));
  EXPECT_EQ(*message.find("position"), host::Value(host::Dictionary{{"x", 0.0}, {"y", 0.0}}));
  EXPECT_EQ(*message.find("fontiOS")->find("fontName"), host::Value("Courier"));
  // A refused colour answers alone, after the keys before it.
  for (const char* colour : {"#GG0000", "FF0000", "#FF00000", "#12X456"}) {
    const Answer refused = setDocument(std::string(R"({"LookAndFeel": {"vibrationEnabled": true,
        "guidanceFrameColor": ")") + colour +
                                       R"("}, "CaptureCriteria": {"tiltAngle": 9}})");
    EXPECT_EQ(refused.message, host::Value("Invalid color")) << colour;
  }
  EXPECT_TRUE(document()->vibrationEnabled);
  EXPECT_EQ(*documentOptions().find("CaptureCriteria")->find("tiltAngle"), host::Value(0));
}

TEST_F(Experiences, MissingSampleImageFailsOnlyWithTheTutorialOn) {
  bindDocument();
  EXPECT_TRUE(setDocument(R"({"LookAndFeel": {"tutorialSampleImagePath": "none.png"}})").ok());
  const Answer refused = setDocument(R"({"LookAndFeel": {"enableAnimationTutor": true,
      "tutorialSampleImagePath": "none.png", "vibrationEnabled": true}})");
  EXPECT_EQ(refused.message, host::Value("Invalid image path"));
  EXPECT_TRUE(document()->tutorialEnabled());
  EXPECT_FALSE(document()->vibrationEnabled);
}

TEST_F(Experiences, OneTapEndsTheWatchedTutorial) {
  ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok());
  bindDocument();
  for (int i = 0; i < 3; ++i) setDocument(R"({"LookAndFeel": {"enableAnimationTutor": true}})");
  const auto camera = host.kit().latestCamera();
  EXPECT_EQ(camera->gestureRecognizerCount(), 1u);
  EXPECT_EQ(document()->tutorialObserverCount(), 1u);
  camera->tap();
  EXPECT_FALSE(document()->tutorialEnabled());
  EXPECT_EQ(camera->gestureRecognizerCount(), 0u);
  EXPECT_EQ(document()->tutorialObserverCount(), 0u);
}

TEST_F(Experiences, RemovalAndDestroyEndTheWatchAndTheExperience) {
  ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok());
  bindDocument();
  setDocument(R"({"LookAndFeel": {"enableAnimationTutor": true}})");
  const auto camera = host.kit().latestCamera();
  const std::weak_ptr<standin::DocumentExperience> watched = document();
  EXPECT_TRUE(host.answer("qajRemoveCameraView").ok());
  EXPECT_EQ(camera->gestureRecognizerCount(), 0u);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(host.answer("qajDCGetOptions").message,
            host::Value("Please create document experience object"));
  bindDocument();
  EXPECT_TRUE(host.answer("qajSCDestroy").ok());
  EXPECT_EQ(host.answer("qajDCStopCapture").message,
            host::Value("Please create document experience object"));
  EXPECT_TRUE(host.answer("qajFCEDestroy").ok());
}

// The document and passport experiences run one flow; each answers with its own name.
TEST_F(Experiences, EachKindFailsUnboundWithItsName) {
  for (const auto& [prefix, name] : {std::pair{"qajDC", "document"}, {"qajPC", "passport"}}) {
    const std::string unbound = std::string("Please create ") + name + " experience object";
    for (const char* action :
         {"TakePicture", "TakePictureContinually", "StopCapture", "GetOptions", "SetOptions"}) {
      const Answer answer = host.answer(std::string(prefix) + action, "[{}]");
      EXPECT_EQ(answer.message, host::Value(unbound)) << prefix << action;
      EXPECT_EQ(answer.origin, Origin::MainQueue);
    }
    EXPECT_EQ(host.answer(std::string(prefix) + "BindCaptureControlWithOptions",
                          R"([{"ImageCaptureControlID": )" + id + "}]")
                  .message,
              host::Value("The parameters you have sent are incorrect."));
    EXPECT_TRUE(host.answer(std::string(prefix) + "GetOptions").ok()) << prefix;
  }
  // Any destroy ends both.
  EXPECT_TRUE(host.answer("qajDCDestroy").ok());
  EXPECT_EQ(host.answer("qajPCTakePicture").message,
            host::Value("Please create passport experience object"));
}

TEST_F(Experiences, PassportReadsItsOwnCriteria) {
  const Answer bound = host.answer("qajPCBindCaptureControlWithOptions", R"([{
      "ImageCaptureControlID": )" + id + R"(, "CaptureExperienceOptions": {
      "CaptureCriteria": {"glareDetectionEnabled": true, "rollThreshold": 4,
        "PassportDetectionSettings": {"centerPoint": {"x": 9, "y": 9},
          "DetectionSettings": {"centerPoint": {"x": 0.5, "y": 0.5}, "padding": 1.9}}},
      "TiltUpMessage": {"message": "up"}, "RotateMessage": {"message": "turn"}}}])");
  EXPECT_TRUE(bound.ok());
  const host::Value options = host.answer("qajPCGetOptions").message;
  const host::Value& criteria = *options.find("CaptureCriteria");
  EXPECT_EQ(criteria.find("glareDetectionEnabled"), nullptr);
  EXPECT_EQ(*criteria.find("rollThreshold"), host::Value(4));
  const host::Value& detection =
      *criteria.find("PassportDetectionSettings")->find("DetectionSettings");
  EXPECT_EQ(*detection.find("centerPoint"),
            host::Value(host::Dictionary{{"x", 0.5f}, {"y", 0.5f}}));
  EXPECT_EQ(*detection.find("padding"), host::Value(1.9f));
  EXPECT_EQ(options.find("RotateMessage"), nullptr);
  EXPECT_EQ(options.find("TiltUpMessage"), nullptr);
  EXPECT_NE(options.find("TutorialDismissMessage"), nullptr);
}

TEST_F(Experiences, FixedAspectRatioGoesOnAfterAMissingSample) {
  ASSERT_TRUE(host.answer("qajFCEBindCaptureControl", "[" + id + "]").ok());
  ASSERT_TRUE(host.call("qajFCESetOptions", R"([{"LookAndFeel": {"enableAnimationTutor": true,
      "tutorialSampleImagePath": "missing.png", "vibrationEnabled": true},
      "CaptureCriteria": {"holdSteadyDelay": 1.8, "focusEnabled": true,
        "refoucsBeforeCaptureEnabled": "yes", "pageDetectionEnabled": true,
        "FarDetectionSettings": {"DetectionSettings": {"centerPoint": {"x": 3}, "aspectRatio": 1.5}}},
      "TiltUpMessage": {"message": "up"}}])",
                        "s"));
  host.settle();
  const std::vector<Answer> answers = host.answersFor("s");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].message, host::Value("Invalid image path"));
  EXPECT_EQ(answers[0].origin, Origin::AtOnce);
  EXPECT_TRUE(answers[1].ok());
  EXPECT_EQ(answers[1].origin, Origin::MainQueue);
  const auto experience = host.kit().latestFixedAspectRatio();
  EXPECT_FALSE(experience->vibrationEnabled);
  EXPECT_EQ(experience->criteriaHandovers(), 1);
  const host::Value options = host.answer("qajFCEGetOptions", "[]", "get").message;
  const host::Value& criteria = *options.find("CaptureCriteria");
  EXPECT_EQ(*criteria.find("holdSteadyDelay"), host::Value(1));
  EXPECT_EQ(*criteria.find("focusEnabled"), host::Value(1));
  EXPECT_EQ(*criteria.find("refoucsBeforeCaptureEnabled"), host::Value(true));
  EXPECT_EQ(criteria.find("pageDetectionEnabled"), nullptr);
  EXPECT_EQ(*criteria.find("FarDetectionSettings")->find("DetectionSettings")->find("centerPoint"),
            host::Value(host::Dictionary{{"x", 0.0f}, {"y", 0.0f}}));
  EXPECT_EQ(*criteria.find("FarDetectionSettings")->find("DetectionSettings")->find("aspectRatio"),
            host::Value(1.5f));
  EXPECT_EQ(*options.find("TiltUpMessage")->find("message"), host::Value("up"));
  EXPECT_EQ(host.answer("qajFCEGetDefaultGlareThreshold", "[]", "g").message, host::Value("0.5"));
  // An options value that is no dictionary fails from the main queue.
  const Answer missing = host.answer("qajFCEBindCaptureControlWithOptions",
                                     R"([{"ImageCaptureControlID": )" + id + "}]", "w");
  EXPECT_EQ(missing.origin, Origin::MainQueue);
  EXPECT_EQ(missing.message, host::Value("The parameters you have sent are incorrect."));
}

TEST_F(Experiences, AgentReadsFieldsAndFacesOverABoundExperience) {
  const std::string set = R"([{"captureExperinceType": "DocumentExperience",
      "quickExtractionSettings": {"barcodes": ["pdf417", "QR"]}}])";
  EXPECT_EQ(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings", set).message,
            host::Value("Document experience is not available"));
  EXPECT_EQ(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings",
                        R"([{"captureExperinceType": "CheckExperience",
                             "quickExtractionSettings": {}}])")
                .message,
            host::Value("Check experience is not available"));
  bindDocument();
  EXPECT_EQ(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings",
                        R"([{"captureExperinceType": "DocumentExperience",
                             "quickExtractionSettings": {"barcodes": ["qr", "ean13"]}}])")
                .message,
            host::Value("The parameters you have sent are incorrect."));
  EXPECT_EQ(host.kit().latestAgent(), nullptr);
  EXPECT_TRUE(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings", set).ok());
  const auto agent = host.kit().latestAgent();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->settings()->barcodes, (std::vector<int>{7, 8}));
  EXPECT_EQ(agent->experience(), std::shared_ptr<kit::tvxQAJCaptureExperience>(document()));
  // A second set changes nothing.
  EXPECT_TRUE(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings", set).ok());
  EXPECT_EQ(host.kit().latestAgent(), agent);

  host.answer("qajQEAAddQuickExtractionFieldsListener", "[]", "F");
  host.answer("qajQEAAddQuickExtractionFaceListener", "[]", "P");
  agent->raiseFields({}, testPicture(8, 8));
  agent->raiseFields({{"pdf417", "ABC", 0.87, {10, 20, 110, 70}}}, testPicture(16, 8));
  agent->raiseFace(std::nullopt, std::nullopt);
  host.settle();
  const std::vector<Answer> fields = host.answersFor("F");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].origin, Origin::Kit);
  const host::Value& results = fields[1].at("extractionResults");
  EXPECT_EQ(*results.find("fields"), fromJson(R"([{"fieldName": "pdf417", "fieldValue": "ABC",
      "fieldConfidence": "0.870000",
      "fieldLocation": {"x": "10", "y": "20", "width": "110", "height": "70"}}])"));
  EXPECT_EQ(*results.find("previewImage")->find("height"), host::Value(16));
  EXPECT_EQ(host.answersFor("P").back().message,
            fromJson(R"({"eventType": "eventRaised", "extractionResults": {}})"));
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
  EXPECT_TRUE(host.answer("qajQEADestroy").ok());
  agent->raiseFields({{"qr", "X", 1, {}}}, std::nullopt);
  host.settle();
  EXPECT_EQ(host.answersFor("F").size(), 2u);
}

TEST_F(Experiences, SelfieReadsItsCriteriaFirstAndOutlivesTheCameraView) {
  ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok());
  const Answer bound = host.answer("qajSCBindCaptureControlWithOptions", R"([{
      "ImageCaptureControlID": )" + id + R"(, "CaptureExperienceOptions": {
      "CaptureCriteria": {"SelfieDetectionSettings": {"aspectRatio": 1.5, "minimumFaceSize": 2.9,
                                                      "centerPoint": {"x": 0.5}}},
      "LookAndFeel": {"enableAnimationTutor": true, "guidanceFrameColor": "#A0C0E0"},
      "EyesBlinkInstructionMessage": {"message": "blink"}}}])");
  EXPECT_TRUE(bound.ok());
  const auto first = host.kit().latestSelfie();
  EXPECT_FALSE(first->tutorialEnabled());
  const host::Value options = host.answer("qajSCGetOptions").message;
  EXPECT_EQ(*options.find("LookAndFeel"),
            host::Value(host::Dictionary{{"outerViewFinderColor", "#7F000000"},
                                         {"vibrationEnabled", false},
                                         {"guidanceFrameColor", "#FFA0C0E0"}}));
  const host::Value& selfie = *options.find("CaptureCriteria")->find("SelfieDetectionSettings");
  EXPECT_EQ(*selfie.find("aspectRatio"), host::Value(1));
  EXPECT_EQ(*selfie.find("minimumFaceSize"), host::Value(2));
  EXPECT_EQ(*selfie.find("centerPoint"), host::Value(host::Dictionary{{"x", 0.0f}, {"y", 0.0f}}));
  EXPECT_EQ(options.find("EyesBlinkInstructionMessage"), nullptr);

  // The selfie experience stays over the released view; destroy and a new bind move it.
  host.answer("qajRemoveCameraView");
  ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok());
  EXPECT_TRUE(host.answer("qajSCGetOptions").ok());
  EXPECT_EQ(host.kit().latestSelfie(), first);
  EXPECT_TRUE(host.answer("qajSCDestroy").ok());
  ASSERT_TRUE(host.answer("qajSCBindCaptureControl", "[" + id + "]").ok());
  host.answer("qajSCAddImageCapturedListener", "[]", "S");
  host.kit().latestCamera()->supplyFrame({testPicture(30, 20), std::nullopt, 0});
  EXPECT_TRUE(host.answer("qajSCTakePicture").ok());
  ASSERT_EQ(host.answersFor("S").size(), 2u);
  EXPECT_EQ(host.answersFor("S")[1].at("height"), host::Value(30));
}

// The cheque tutorial's two samples in the app's "uiimages" bundle: a drawn cheque and a drawn
// back with its endorsement lines.
class Check : public Experiences {
 protected:
  Check()
      : front(pictureOf(test_support::render_cheque(test_support::kChequeCodeLine, 40))),
        back(pictureOf(test_support::render_text_page({"ENDORSE HERE", "", "DO NOT WRITE BELOW"},
                                                      {240, 110}, {}, 236))) {
    host.platform().bundles().addImage("uiimages", "demo_check_front", front);
    host.platform().bundles().addImage("uiimages", "demo_check_back", back);
  }
  static platform::PlatformImage pictureOf(const cv::Mat& bgr) {
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return {rgb.cols, rgb.rows, platform::PixelFormat::Rgb8,
            std::vector<std::uint8_t>(rgb.datastart, rgb.dataend)};
  }
  void bindCheck() { ASSERT_TRUE(host.answer("qajCHEBindCaptureControl", "[" + id + "]").ok()); }
  Answer setCheck(const std::string& options) {
    return host.answer("qajCHESetOptions", "[" + options + "]");
  }
  host::Value checkCriteria() {
    return *host.answer("qajCHEGetOptions").message.find("CaptureCriteria");
  }
  std::shared_ptr<standin::CheckExperience> check() { return host.kit().latestCheck(); }
  // The sample the tutorial shows: "front", "back", "none" or "other".
  std::string sample() {
    const auto& image = check()->tutorialSampleImage();
    if (!image) return "none";
    if (image->pixels() == front.pixels()) return "front";
    return image->pixels() == back.pixels() ? "back" : "other";
  }

  platform::PlatformImage front, back;
};

TEST_F(Check, TheSideChoosesTheDefaultSample) {
  bindCheck();
  struct SideCase {
    const char* side;
    const char* answered;
    const char* sample;
  };
  const SideCase sides[] = {{"back", "BACK", "back"},
                            {"Front", "FRONT", "front"},
                            {"NONE", "NONE", "back"},
                            {"sideways", "NONE", "back"},
                            {"FRONT", "FRONT", "front"}};
  for (const SideCase& side : sides) {
    const Answer set = setCheck(std::string(R"({"LookAndFeel": {}, "CaptureCriteria":
        {"CheckDetectionSettings": {"checkSide": ")") +
                                side.side + R"("}}})");
    EXPECT_TRUE(set.ok()) << side.side;
    EXPECT_EQ(set.origin, Origin::MainQueue);
    EXPECT_EQ(*checkCriteria().find("CheckDetectionSettings")->find("checkSide"),
              host::Value(side.answered))
        << side.side;
    EXPECT_EQ(sample(), side.sample) << side.side;
  }
  // The page's sample counts only while the tutorial is on; a bundle without the image leaves
  // none.
  EXPECT_TRUE(setCheck(R"({"LookAndFeel": {"tutorialSampleImagePath": "none.png"}})").ok());
  EXPECT_EQ(sample(), "front");
  const std::filesystem::path resources = host.resources() + "/samples";
  std::filesystem::create_directories(resources);
  const platform::EncodedBytes png = host.platform().codec().encodePng(testPicture(20, 10));
  std::ofstream(resources / "cheque.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const std::string own = R"("tutorialSampleImagePath": "samples/cheque.png")";
  EXPECT_TRUE(setCheck(R"({"LookAndFeel": {"enableAnimationTutor": true, )" + own + "}}").ok());
  EXPECT_EQ(sample(), "other");
  EXPECT_EQ(check()->tutorialSampleImage()->width(), 20);
  EXPECT_TRUE(setCheck(R"({"LookAndFeel": {"enableAnimationTutor": false, )" + own + "}}").ok());
  EXPECT_EQ(sample(), "front");
  host.platform().bundles().addImage("uiimages", "demo_check_front", {});
  EXPECT_TRUE(setCheck(R"({"LookAndFeel": {}})").ok());
  EXPECT_EQ(check()->tutorialSampleImage()->width(), 0);
}

TEST_F(Check, ReadsItsCriteriaAndAnswersThem) {
  const Answer bound = host.answer("qajCHEBindCaptureControlWithOptions", R"([{
      "ImageCaptureControlID": )" + id + R"(, "CaptureExperienceOptions": {
      "CaptureCriteria": {"focusEnabled": true, "rollThreshold": 7.9,
        "CheckDetectionSettings": {"checkSide": 1, "DetectionSettings": {"toleranceFraction": 0.2,
          "centerPoint": {"x": 0.4, "y": null}, "maxSkewAngle": 3.5}}},
      "LookAndFeel": {"guidanceFrameColor": "#A0C0E0", "guidanceFrameThickness": 3},
      "HoldParallelMessage": {"message": "flat"}, "ZoomInMessage": {"message": "closer"}}}])");
  EXPECT_TRUE(bound.ok());
  EXPECT_EQ(check()->criteriaHandovers(), 1);
  EXPECT_EQ(check()->message(kit::ExperienceMessage::HoldParallel)->message, "flat");
  host.answer("qamEnableLogging");
  const host::Value options = host.answer("qajCHEGetOptions").message;
  const std::vector<std::string> lines = host.platform().systemLog().lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("getCheckCaptureOptions : {", 0), 0u) << lines.back();
  const host::Value& criteria = *options.find("CaptureCriteria");
  EXPECT_EQ(*criteria.find("focusEnabled"), host::Value(1));
  EXPECT_EQ(*criteria.find("rollThreshold"), host::Value(7));
  const host::Value& settings = *criteria.find("CheckDetectionSettings");
  EXPECT_EQ(*settings.find("checkSide"), host::Value("FRONT"));
  const host::Value& detection = *settings.find("DetectionSettings");
  EXPECT_EQ(*detection.find("toleranceFraction"), host::Value(0.2f));
  EXPECT_EQ(*detection.find("maxSkewAngle"), host::Value(3.5f));
  EXPECT_EQ(*detection.find("centerPoint"),
            host::Value(host::Dictionary{{"x", 0.0f}, {"y", 0.0f}}));
  EXPECT_EQ(*options.find("ZoomInMessage")->find("message"), host::Value("closer"));
  EXPECT_EQ(options.find("HoldParallelMessage"), nullptr);
  EXPECT_EQ(options.find("RotateMessage"), nullptr);
  EXPECT_NE(options.find("TutorialDismissMessage"), nullptr);
  EXPECT_EQ(*options.find("LookAndFeel")->find("guidanceFrameColor"), host::Value("#FFA0C0E0"));
  EXPECT_EQ(*options.find("LookAndFeel")->find("guidanceFrameThickness"), host::Value(3));
}

TEST_F(Check, NeedsItsLookAndKeepsTheCriteriaRead) {
  EXPECT_EQ(host.answer("qajCHEGetOptions").message,
            host::Value("Please create check capture experience object"));
  bindCheck();
  const Answer refused = setCheck(R"({"CaptureCriteria": {"pitchThreshold": 9},
      "UserInstructionMessage": {"message": "m"}})");
  EXPECT_EQ(refused.message, host::Value("The parameters you have sent are incorrect."));
  EXPECT_EQ(refused.origin, Origin::AtOnce);
  EXPECT_EQ(*checkCriteria().find("pitchThreshold"), host::Value(9));
  EXPECT_EQ(check()->message(kit::ExperienceMessage::UserInstruction)->message, "");
  EXPECT_EQ(check()->criteriaHandovers(), 0);
  // A sample that cannot be found answers alone, from the main queue, after the rest.
  const Answer missing = setCheck(R"({"LookAndFeel": {"enableAnimationTutor": true,
      "tutorialSampleImagePath": "missing.png", "vibrationEnabled": true},
      "CaptureCriteria": {"stabilityThreshold": 4}, "CenterMessage": {"message": "c"}})");
  EXPECT_EQ(missing.message, host::Value("Invalid image path"));
  EXPECT_EQ(missing.origin, Origin::MainQueue);
  EXPECT_TRUE(check()->vibrationEnabled);
  EXPECT_EQ(check()->message(kit::ExperienceMessage::Center)->message, "c");
  EXPECT_EQ(*checkCriteria().find("stabilityThreshold"), host::Value(4));
  EXPECT_EQ(sample(), "none");
  // A refused colour ends it at once.
  EXPECT_EQ(setCheck(R"({"LookAndFeel": {"outerViewFinderColor": "red"}})").message,
            host::Value("Invalid color"));
  EXPECT_EQ(host.answer("qajCHEBindCaptureControlWithOptions",
                        R"([{"ImageCaptureControlID": )" + id + "}]")
                .origin,
            Origin::MainQueue);
}

TEST_F(Check, CarriesTheAgentAndEndsWithAnyDestroy) {
  const std::string set = R"([{"captureExperinceType": "CheckExperience",
      "quickExtractionSettings": {"barcodes": ["qr"]}}])";
  EXPECT_EQ(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings", set).message,
            host::Value("Check experience is not available"));
  bindCheck();
  EXPECT_TRUE(host.answer("qajQEASetCaptureExperienceAndQuickExtractionSettings", set).ok());
  EXPECT_EQ(host.kit().latestAgent()->experience(),
            std::shared_ptr<kit::tvxQAJCaptureExperience>(check()));
  host.answer("qajQEADestroy");
  EXPECT_TRUE(host.answer("qajSCDestroy").ok());
  EXPECT_EQ(check(), nullptr);
  EXPECT_EQ(host.answer("qajCHETakePicture").message,
            host::Value("Please create check capture experience object"));
}

// The watch moves to the check experience, which comes first, and a removal ends it there.
TEST_F(Check, ABoundLaterTutorialTakesTheWatchAndTheRemovalEndsIt) {
  ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok());
  bindDocument();
  setDocument(R"({"LookAndFeel": {"enableAnimationTutor": true}})");
  bindCheck();
  EXPECT_TRUE(setCheck(R"({"LookAndFeel": {"enableAnimationTutor": true}})").ok());
  const auto camera = host.kit().latestCamera();
  const std::weak_ptr<standin::CheckExperience> watched = check();
  EXPECT_EQ(document()->tutorialObserverCount(), 0u);
  EXPECT_EQ(check()->tutorialObserverCount(), 1u);
  EXPECT_EQ(camera->gestureRecognizerCount(), 1u);
  EXPECT_TRUE(host.answer("qajRemoveCameraView").ok());
  EXPECT_EQ(camera->gestureRecognizerCount(), 0u);
  EXPECT_TRUE(watched.expired());
  camera->tap();
  host.settle();
}

}  // namespace
}  // namespace webshell::testing

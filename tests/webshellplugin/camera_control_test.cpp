// The camera control and its listeners through `exec`, over the stand-in camera.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/controls/camera_control.h"

namespace webshell::testing {
namespace {

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kShown =
    R"([{"x": 0, "y": 64, "width": 320, "height": 400, "visibility": true}])";

class Camera : public ::testing::Test {
 protected:
  // Permission is granted before the test body runs, so adding the view succeeds by default; a
  // test of refusal must overwrite the status before its first add.
  Camera() {
    host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
  }

  // Asks the kit again on each call, so after a removal and a new add it returns the new view,
  // while a pointer taken earlier still refers to the old one.
  std::shared_ptr<standin::Camera> camera() { return host.kit().latestCamera(); }
  std::shared_ptr<platform::View> web() { return host.plugin().webView(); }
  // A failed ASSERT here returns from this helper alone: the test is marked as failed, but its
  // body carries on with whatever camera there is.
  void show() { ASSERT_TRUE(host.answer("qajAddCameraView", kShown).ok()); }
  // A picture the camera takes on the next shutter.
  void supply(int width = 64, int height = 48) {
    // The three parts are the picture, an optional glare-free picture and an error status, here
    // none and 0. Supply the frame before the action that takes the picture.
    camera()->supplyFrame({testPicture(width, height), std::nullopt, 0});
  }

  TestHost host;
};

TEST_F(Camera, ShowsTheViewOverThePageAfterTheMainQueue) {
  ASSERT_TRUE(host.call("qajAddCameraView", kShown));
  // Checked before settling: the command is accepted, but its answer must wait for the main queue.
  EXPECT_TRUE(host.answersFor("cb").empty());
  host.settle();
  ASSERT_EQ(host.answersFor("cb").size(), 1u);
  const Answer shown = host.answersFor("cb")[0];
  EXPECT_TRUE(shown.ok());
  EXPECT_EQ(shown.origin, Origin::MainQueue);
  EXPECT_EQ(shown.at("ErrorMsg"), host::Value("Success"));
  const auto view = camera();
  EXPECT_EQ(view->frame(), (platform::Rect{0, 64, 320, 400}));
  EXPECT_EQ(view->backgroundColor(), platform::Color::rgba(0, 0, 0, 1));
  EXPECT_FALSE(view->hidden());
  // The last subview is the one drawn in front, so this is what puts the camera over the page.
  EXPECT_EQ(web()->subviews().back(), view);
  EXPECT_EQ(host.kit().cameraInitializations(), 1);

  // Another add only brings it to the front, keeping its frame.
  auto page = std::make_shared<platform::View>();
  // Covers the camera with another view; without it the camera would already be last and the next
  // add would have nothing to show.
  web()->addSubview(page);
  EXPECT_TRUE(host.answer("qajAddCameraView",
                          R"([{"x": 5, "y": 5, "width": 50, "height": 50, "visibility": 1}])")
                  .ok());
  EXPECT_EQ(web()->subviews().back(), view);
  // The second layout, 5, 5, 50, 50, was accepted and answered but not applied, so the first frame
  // still stands.
  EXPECT_EQ(view->frame(), (platform::Rect{0, 64, 320, 400}));
  // Without "visibility" it answers and hides the view where it is.
  EXPECT_TRUE(
      host.answer("qajAddCameraView", R"([{"x": 1, "y": 2, "width": 3, "height": 4}])").ok());
  EXPECT_TRUE(view->hidden());
}

TEST_F(Camera, RefusesMixedOrMissingLayoutsAfterTheMainQueue) {
  // In order: a digit string among numbers, strings of which one has a decimal point, a missing x,
  // and a null x. The first fails for the mixture, since digit strings throughout are accepted
  // below.
  for (const char* layout : {R"([{"x": "10", "y": 20, "width": 320, "height": 400}])",
                             R"([{"x": "1.5", "y": "2", "width": "3", "height": "4"}])",
                             R"([{"y": 20, "width": 320, "height": 400}])",
                             R"([{"x": null, "y": 20, "width": 320, "height": 400}])"}) {
    ASSERT_TRUE(host.call("qajAddCameraView", layout));
    EXPECT_TRUE(host.answersFor("cb").empty());
    host.settle();
    const std::vector<Answer> answers = host.answersFor("cb");
    ASSERT_EQ(answers.size(), 1u) << layout;
    EXPECT_FALSE(answers[0].ok());
    EXPECT_EQ(answers[0].message, host::Value(kParametersIncorrect));
    // Each round answers under the same default id, so without this the count of one would fail
    // from the second layout on.
    host.delegate().clear();
  }
  // Digit strings alone are a layout.
  EXPECT_TRUE(host.answer("qajAddCameraView",
                          R"([{"x": "10", "y": "20", "width": "30", "height": "40",
                               "visibility": true}])")
                  .ok());
  EXPECT_EQ(camera()->frame(), (platform::Rect{10, 20, 30, 40}));
}

TEST_F(Camera, DeniedCameraTellsOnlyTheFailureListener) {
  host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Denied);
  // The registration is this listener's first answer, which is why the refusal is looked for at
  // index 1.
  EXPECT_EQ(host.answer("qajAddCameraInitializationFailedListener", "[]", "F").at("eventType"),
            host::Value("eventRegistered"));
  ASSERT_TRUE(host.call("qajAddCameraView", kShown));
  host.settle();
  // The add's own callback hears neither success nor failure, so a page learns of the refusal
  // through the listener alone.
  EXPECT_TRUE(host.answersFor("cb").empty());
  const std::vector<Answer> failed = host.answersFor("F");
  ASSERT_EQ(failed.size(), 2u);
  // The event reports a failure but travels as a success answer; the reason is in the message, not
  // in the status.
  EXPECT_TRUE(failed[1].ok());
  EXPECT_EQ(failed[1].at("cameraInitializationFailedReason"),
            host::Value("Camera access is denied. Please go to Settings->Privacy->Camera and "
                        "enable camera permissions"));
  EXPECT_EQ(failed[1].at("eventType"), host::Value("eventRaised"));
  EXPECT_EQ(camera()->superview(), nullptr);
}

// The add waits for the main queue, after the removal's release: it shows a fresh view.
TEST_F(Camera, RemoveThenAddInOneTurnShowsAView) {
  show();
  // Holding this pointer keeps the old view alive, so the new one cannot be given the same address
  // and the comparison below means something.
  const auto first = camera();
  ASSERT_TRUE(host.call("qajRemoveCameraView", "[]", "r"));
  ASSERT_EQ(host.answersFor("r").size(), 1u);  // at once
  EXPECT_EQ(host.answersFor("r")[0].origin, Origin::AtOnce);
  ASSERT_TRUE(host.call("qajAddCameraView",
                        R"([{"x": 1, "y": 2, "width": 30, "height": 40, "visibility": true}])"));
  host.settle();
  const auto second = camera();
  ASSERT_NE(second, first);
  EXPECT_EQ(first->superview(), nullptr);
  // The old view must lose its delegate as well as its place on the page, or a late event from it
  // could still reach the control.
  EXPECT_EQ(first->delegate(), nullptr);
  EXPECT_EQ(second->superview(), web());
  EXPECT_EQ(second->frame(), (platform::Rect{1, 2, 30, 40}));
  EXPECT_NE(second->delegate(), nullptr);
}

TEST_F(Camera, DrawsOneControlIdNeverZero) {
  // Forces the random draw to 0, the one value that must not be handed out; the id then comes back
  // as 1.
  host.platform().randomSource().scriptDraws(9999, {0});
  const Answer first = host.answer("qajGetImageCaptureControlID");
  EXPECT_EQ(first.origin, Origin::MainQueue);
  EXPECT_EQ(first.message, host::Value(1));
  // The second request returns the id already drawn instead of drawing another.
  EXPECT_EQ(host.answer("qajGetImageCaptureControlID").message, host::Value(1));
}

TEST_F(Camera, SetsAndReadsCaptureOptions) {
  const Answer set = host.answer("qajSetImageCaptureOptions", R"([{
      "LevelingOptions": {"enabled": true, "deviceDeclinationPitch": 12.9,
                          "deviceDeclinationRoll": -3.5},
      "CaptureOptions": {"FlashMode": "torch", "videoFrame": "yes"}}])");
  EXPECT_TRUE(set.ok());
  EXPECT_EQ(set.origin, Origin::MainQueue);
  EXPECT_EQ(camera()->flash(), 3);
  // Angles are cut toward zero, so 12.9 reads back as 12 and -3.5 as -3, where rounding down would
  // give -4. The text "yes" reads back as true and "torch" in capitals. The whole dictionary is
  // compared, so an extra key such as "enabled" would fail the test.
  const Answer got = host.answer("qajGetImageCaptureOptions");
  EXPECT_EQ(got.message, host::Value(host::Dictionary{{"deviceDeclinationPitch", 12},
                                                      {"deviceDeclinationRoll", -3},
                                                      {"FlashMode", "TORCH"},
                                                      {"videoFrame", true}}));
  // Each row holds the word sent, the camera's mode and the word read back. Case does not matter,
  // and an unknown word such as "blinking" is not refused but falls back to AUTO, mode 2.
  for (const auto& [word, mode, text] : {std::tuple{"off", 1, "OFF"},
                                         {"On", 0, "ON"},
                                         {"AUTOTORCH", 4, "AUTOTORCH"},
                                         {"blinking", 2, "AUTO"}}) {
    host.answer("qajSetImageCaptureOptions",
                std::string(R"([{"CaptureOptions": {"FlashMode": ")") + word + "\"}}]");
    EXPECT_EQ(camera()->flash(), mode) << word;
    EXPECT_EQ(host.answer("qajGetImageCaptureOptions").at("FlashMode"), host::Value(text));
  }
}

TEST_F(Camera, ReadsOnlyTheIosKeysAndExactCameraNames) {
  EXPECT_TRUE(host.answer("qajSetImageResolution", R"([{"resolutioniOS": "1080p"}])").ok());
  EXPECT_EQ(camera()->imageResolution(), host::Value("1080p"));
  // With the Android key alone there is nothing for this control to read, so the action fails
  // instead of passing silently.
  EXPECT_FALSE(host.answer("qajSetImageResolution", R"([{"resolutionAndroid": 1}])").ok());
  EXPECT_TRUE(
      host.answer("qajSetFocusAreas", R"([{"focusAreasiOS": {"width": 0.25, "height": 0.5}}])")
          .ok());
  // Width becomes the first coordinate and height the second. Both 0.25 and 0.5 are exact in
  // binary, so comparing floats for equality is sound here.
  EXPECT_EQ(camera()->focusPoint(), (std::pair<float, float>{0.25f, 0.5f}));
  EXPECT_TRUE(host.answer("qajSetCameraType", R"(["FRONT_CAMERA"])").ok());
  EXPECT_EQ(camera()->cameraType(), 1);
  const Answer lower = host.answer("qajSetCameraType", R"(["back_camera"])");
  EXPECT_FALSE(lower.ok());
  EXPECT_EQ(lower.message, host::Value(kParametersIncorrect));
  // A refused name leaves the earlier choice in place: the type is still 1 from FRONT_CAMERA.
  EXPECT_EQ(camera()->cameraType(), 1);
}

TEST_F(Camera, CapturedImagesReachTheLastListenerFromTheMainQueue) {
  EXPECT_EQ(host.answer("qajAddImageCapturedListener", "[]", "A").at("eventType"),
            host::Value("eventRegistered"));
  EXPECT_EQ(host.answer("qajDCAddImageCapturedListener", "[]", "B").at("eventType"),
            host::Value("eventRegistered"));
  host.answer("qajFCEAddImageJustCapturedListener", "[]", "J");
  host.answer("qajPCAddImageAboutToCaptureListener", "[]", "T");
  show();
  supply(80, 60);
  EXPECT_TRUE(host.answer("qajForceTakePicture").ok());
  // A holds its registration alone: the second add, though made under another action name,
  // replaced it, as both names share one registration.
  ASSERT_EQ(host.answersFor("A").size(), 1u);
  const std::vector<Answer> b = host.answersFor("B");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1].origin, Origin::MainQueue);
  EXPECT_TRUE(b[1].keepCallback);
  EXPECT_EQ(b[1].at("eventType"), host::Value("eventRaised"));
  EXPECT_EQ(b[1].at("height"), host::Value(80));
  const std::vector<Answer> just = host.answersFor("J");
  ASSERT_EQ(just.size(), 2u);
  // Both listeners are told of the same stored picture, so a page can match the two events by ID.
  EXPECT_EQ(just[1].at("ID"), b[1].at("ID"));
  ASSERT_EQ(host.answersFor("T").size(), 2u);
  // One capture stores one picture, however many listeners hear about it.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));

  // The experiences' remove clears the same registration; the picture is still stored.
  EXPECT_EQ(host.answer("qajSCRemoveImageCapturedListener", "[]", "R").at("eventType"),
            host::Value("eventUnregistered"));
  supply();
  host.answer("qajForceTakePicture");
  // Still the registration and the first capture: the second picture went to the store, as the
  // next line shows, without an event to B.
  EXPECT_EQ(host.answersFor("B").size(), 2u);
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(2));
}

TEST_F(Camera, ChangesReachTheirListeners) {
  host.answer("qajAddStablityDelayListener", "[]", "S");
  host.answer("qajAddLevelnessListener", "[]", "L");
  host.answer("qajAddFocusListener", "[]", "F");
  show();
  // Raised on the camera directly, so the view must be shown first and the queues settled before
  // the answers are read.
  camera()->raiseStabilityDelay(3);
  camera()->raiseLevel(5, -2);
  camera()->raiseFocus(true);
  host.settle();
  EXPECT_EQ(host.answersFor("S").back().message,
            host::Value(host::Dictionary{{"stabilityDelay", 3}, {"eventType", "eventRaised"}}));
  EXPECT_EQ(host.answersFor("L").back().message,
            host::Value(host::Dictionary{
                {"levelPitch", 5}, {"levelRoll", -2}, {"eventType", "eventRaised"}}));
  EXPECT_EQ(host.answersFor("F").back().message,
            host::Value(host::Dictionary{{"focus", true}, {"eventType", "eventRaised"}}));
  // A remove answers its own callback, with or without a listener.
  EXPECT_EQ(host.answer("qajRemoveFocusListener", "[]", "X").at("eventType"),
            host::Value("eventUnregistered"));
  EXPECT_EQ(host.answer("qajRemoveFocusListener", "[]", "X2").at("eventType"),
            host::Value("eventUnregistered"));
  camera()->raiseFocus(false);
  host.settle();
  // The registration and the one event raised before the removal; the later `raiseFocus(false)`
  // must not add a third.
  EXPECT_EQ(host.answersFor("F").size(), 2u);
}

TEST_F(Camera, InitializationAndTorchListenersAnswerTwiceOnly) {
  for (const char* action :
       {"qajAddTorchLuminanceListener", "qajAddCameraInitializationListener"}) {
    // The action's name doubles as its callback id, which keeps the two listeners' answers apart.
    // No camera is shown and no event raised here, yet the second answer still arrives.
    ASSERT_TRUE(host.call(action, "[]", action));
    host.settle();
    const std::vector<Answer> answers = host.answersFor(action);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].at("eventType"), host::Value("eventRegistered"));
    EXPECT_EQ(answers[1].at("eventType"), host::Value("eventRaised"));
  }
}

// One capture and the message it should produce. The expected keys must be listed in the order the
// message dictionary iterates, because the test compares them as a sequence.
struct EventCase {
  const char* name;
  bool glareFree;
  int errorStatus;
  bool eventListener;
  std::vector<std::string> keys;  // of the event listener's message, or of B's when none
  bool failure;
};

TEST_F(Camera, CapturedEventsTakeTheirListenersForm) {
  const EventCase cases[] = {
      {"glare free", true, 0, true, {"eventType", "glareFreeImage", "primaryImage"}, false},
      {"error", false, 9, true, {"errorInfo", "eventType", "primaryImage"}, false},
      {"image listener only", true, 0, false, {}, false},
  };
  show();
  camera()->setReportsCaptureEvents(true);
  for (const EventCase& c : cases) {
    host.answer("qajDCAddImageCapturedListener", "[]", "B");
    if (c.eventListener) host.answer("qajDCAddImageCapturedEventListener", "[]", "E");
    // The glare-free row supplies a second picture and expects `glareFreeImage`; the error row
    // supplies status 9 without one and expects `errorInfo` in its place.
    camera()->supplyFrame({testPicture(32, 24),
                           c.glareFree ? std::optional(testPicture(32, 24)) : std::nullopt,
                           c.errorStatus});
    host.answer("qajForceTakePicture");
    const std::vector<Answer> event = host.answersFor(c.eventListener ? "E" : "B");
    ASSERT_EQ(event.size(), 2u) << c.name;
    const host::Dictionary& message = *event[1].message.asDictionary();
    if (c.eventListener) {
      std::vector<std::string> keys;
      for (const auto& [key, value] : message) keys.push_back(key);
      EXPECT_EQ(keys, c.keys) << c.name;
      // While an event listener is registered it takes the capture for itself, and the image
      // listener keeps its registration answer alone.
      EXPECT_EQ(host.answersFor("B").size(), 1u) << c.name;
    } else {
      EXPECT_TRUE(message.count("ID")) << c.name;
    }
    // Without this removal the event listener would carry over into the last row, which needs the
    // image listener to be the only one.
    host.answer("qajDCRemoveImageCapturedEventListener", "[]", "R");
    host.delegate().clear();
  }
}

// Without an event listener, an event that brings no picture sends its error as a failure.
TEST_F(Camera, AnEventWithoutAPictureFailsToTheImageListener) {
  host.answer("qajDCAddImageCapturedListener", "[]", "B");
  show();
  const auto delegate = camera()->delegate();
  delegate->imageCapturedEvent({nullptr, nullptr, 9});
  delegate->imageCapturedEvent({nullptr, nullptr, 0});
  host.settle();
  const std::vector<Answer> b = host.answersFor("B");
  // The registration and one failure: the event with status 9 is reported, while the one with
  // neither a picture nor an error sends nothing.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_FALSE(b[1].ok());
  EXPECT_EQ(b[1].at("ErrorMsg"), host::Value(host.services().environment().errors().findErrMsg(9)));
}

// A colour string and the form it takes when written back, which has alpha first and capital
// digits.
struct ColorCase {
  const char* text;
  const char* readBack;  // nullptr: refused
};

TEST(ControlBase, ParsesAndWritesColourStrings) {
  // Six digits gain an opaque alpha, so #A0C0E0 becomes #FFA0C0E0, while eight digits already
  // start with theirs. White space around the text is dropped. "1234567" has the length of a valid
  // six-digit colour but no leading hash, and "#FF00000" has seven digits, so both are refused.
  const ColorCase cases[] = {
      {"#A0C0E0", "#FFA0C0E0"},
      {" #ff0000\n", "#FFFF0000"},
      {"#80FF0000", "#80FF0000"},
      {"#00FFFFFF", "#00FFFFFF"},
      {"#00000000", "#00000000"},
      {"#GG0000", nullptr},
      {"FF0000", nullptr},
      {"#FF00000", nullptr},
      {"#12X456", nullptr},
      {"1234567", nullptr},
      {"", nullptr},
  };
  TestHost host;
  controls::Controls controls(host.services());
  controls::CameraControl& control = controls.camera();
  // The control is built here by hand, so it needs a delegate before a refusal can reach the
  // host's recorded answers.
  control.setDelegate(&host.plugin());
  for (const ColorCase& c : cases) {
    host.delegate().clear();
    const host::InvokedCommand command{{}, "c"};
    const std::optional<platform::Color> color = control.colorWithHexString(c.text, command);
    if (c.readBack) {
      ASSERT_TRUE(color) << c.text;
      EXPECT_EQ(controls::ControlBase::stringFromColor(*color), c.readBack);
      // A good colour is returned without an answer, leaving that to the caller. A refused one is
      // answered by the helper itself, so a caller that answered as well would answer twice.
      EXPECT_TRUE(host.answersFor("c").empty());
    } else {
      EXPECT_FALSE(color) << c.text;
      const std::vector<Answer> answers = host.answersFor("c");
      ASSERT_EQ(answers.size(), 1u) << c.text;
      EXPECT_EQ(answers[0].message, host::Value("Invalid color"));
    }
  }
  // A colour that cannot give red, green and blue parts is written as opaque white.
  EXPECT_EQ(controls::ControlBase::stringFromColor(platform::Color::withoutRgbParts()),
            "#FFFFFFFF");
  // Parts are cut, not rounded: 0.999 times 255 is 254.7, which gives FE, where rounding would
  // give FF.
  EXPECT_EQ(controls::ControlBase::stringFromColor(platform::Color::rgba(0.999, 0, 0, 1)),
            "#FFFE0000");
}

TEST(ControlBase, DigitsOnlyCheck) {
  // The empty string passes, since it holds no character that is not a digit; a caller that needs
  // a number must check for emptiness itself.
  for (const char* yes : {"120", "", "0"}) EXPECT_TRUE(controls::ControlBase::checkForNumber(yes));
  // Signs, spaces, decimal points, units and exponents all fail, even where a number parser would
  // accept the text.
  for (const char* no : {"12.5", "-3", " 12", "12px", "1e3", "+1"})
    EXPECT_FALSE(controls::ControlBase::checkForNumber(no)) << no;
}

}  // namespace
}  // namespace webshell::testing

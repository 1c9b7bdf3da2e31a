// The review and edit view and the barcode view through `exec`, over the stand-in views.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/controls/review_control.h"

namespace webshell::testing {
namespace {

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

// Makes the argument array of an action that takes one string: no-such-id becomes ["no-such-id"].
// Nothing is escaped, so the text must hold no quote or backslash.
std::string quoted(const std::string& text) { return "[\"" + text + "\"]"; }

// GoogleTest builds a new fixture object for each test, so no view, stored picture or remembered
// image id passes from one test to the next.
class Review : public ::testing::Test {
 protected:
  // Asks the kit anew on each use. A test that compares views across a removal has to keep its own
  // pointer, as the placement test does with `review`.
  std::shared_ptr<standin::ReviewView> view() { return host.kit().latestReview(); }
  TestHost host;
};

TEST_F(Review, PlacesTheViewAndKeepsItAcrossARemoval) {
  EXPECT_TRUE(host.answer("qajAddImageReviewView",
                          R"([{"x": 0, "y": 80, "width": 320, "height": 400, "visibility": true}])")
                  .ok());
  // Holding the pointer keeps the view alive past its removal, so its superview can still be read
  // and its identity compared afterwards.
  const auto review = view();
  EXPECT_EQ(review->superview(), host.plugin().webView());
  EXPECT_EQ(review->frame(), (platform::Rect{0, 80, 320, 400}));
  // An add while the view is already on screen doesn't move it: the frame stays at 0, 80, 320, 400
  // and the nines are ignored.
  host.answer("qajAddImageReviewView",
              R"([{"x": 9, "y": 9, "width": 9, "height": 9, "visibility": true}])");
  EXPECT_EQ(review->frame(), (platform::Rect{0, 80, 320, 400}));
  const Answer removed = host.answer("qajRemoveImageReviewView");
  EXPECT_EQ(removed.origin, Origin::MainQueue);
  EXPECT_EQ(review->superview(), nullptr);
  // The same nines now take effect, because the view was off screen when the add came. It is the
  // earlier view placed again, not a new one, which is where it differs from the barcode view.
  host.answer("qajAddImageReviewView",
              R"([{"x": 9, "y": 9, "width": 9, "height": 9, "visibility": true}])");
  EXPECT_EQ(view(), review);
  EXPECT_EQ(review->frame(), (platform::Rect{9, 9, 9, 9}));
  // Height and visibility are absent. The refusal comes from the main queue, as the removal's
  // answer does.
  const Answer missing =
      host.answer("qajAddImageReviewView", R"([{"x": 0, "y": 80, "width": 320}])");
  EXPECT_EQ(missing.message, host::Value(kParametersIncorrect));
  EXPECT_EQ(missing.origin, Origin::MainQueue);
  // The view is on screen again here, yet its visibility is still applied: a repeated add can hide
  // the view even though it can't move it.
  EXPECT_TRUE(host.answer("qajAddImageReviewView",
                          R"([{"x": 0, "y": 80, "width": 320, "height": 1, "visibility": false}])")
                  .ok());
  EXPECT_TRUE(review->hidden());
  // The view's class was prepared once, before the one view was made.
  EXPECT_TRUE(review->madeAfterPreparation());
  EXPECT_EQ(host.kit().reviewInitializations(), 1);
}

TEST_F(Review, KeepsTheLastImageSetWithSuccess) {
  // Before a successful set, the answer is a sentence in place of an id.
  EXPECT_EQ(host.answer("qajGetImage").message, host::Value("No image is set for review"));
  const std::string first = host.storePicture(testPicture(20, 10));
  EXPECT_TRUE(host.answer("qajSetImage", quoted(first)).ok());
  // An id with no stored picture is refused with a plain string, unlike a refusal by the view
  // itself, which is a dictionary with `ErrorMsg`.
  const Answer unknown = host.answer("qajSetImage", quoted("no-such-id"));
  EXPECT_EQ(unknown.message, host::Value("The image id you have sent is not valid."));
  const std::string second = host.storePicture(testPicture(20, 10));
  // The second picture is really stored, so its id is valid and only the view's scripted code can
  // make the set fail.
  view()->scriptSetImageCode(20484);
  const Answer refused = host.answer("qajSetImage", quoted(second));
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(refused.message.find("ErrorMsg"));
  EXPECT_TRUE(host.answer("qajClearImage").ok());
  EXPECT_EQ(view()->image(), nullptr);
  // The remembered id is separate from what the view shows: the unknown id, the refused set and
  // the clearing all leave it at the first picture.
  EXPECT_EQ(host.answer("qajGetImage").message, host::Value(first));
}

TEST_F(Review, SetsTheCropLookAndOutline) {
  const Answer set = host.answer("qajSetImageReviewEditOptions", R"([{
      "Crop": {"lineColor": "#A0C0E0", "cornerColor": "#80FF0000", "lineStyle": "dashed"},
      "Tetragon": {"TopLeft": {"x": 10, "y": 20}, "TopRight": {"x": 300, "y": 22},
                   "BottomLeft": {"x": 12, "y": 400}, "BottomRight": {"x": 305, "y": 410}}}])");
  EXPECT_TRUE(set.ok());
  // The name "dashed" reaches the view as the number 1.
  EXPECT_EQ(view()->cropLineStyle(), 1);
  // Giving the four corners doesn't show the outline by itself; that takes the "show" key, which
  // this call left out.
  EXPECT_FALSE(view()->cropRectangleShown());
  EXPECT_EQ(controls::ControlBase::stringFromColor(view()->cropCornerColor()), "#80FF0000");
  const Answer got = host.answer("qajGetImageReviewEditOptions");
  const auto point = [](float x, float y) { return host::Dictionary{{"x", x}, {"y", y}}; };
  // The whole message is compared, so this also checks that the crop's colours and line style are
  // not part of the answer.
  EXPECT_EQ(got.message, host::Value(host::Dictionary{
                             {"Tetragon", host::Dictionary{{"TopLeft", point(10, 20)},
                                                           {"TopRight", point(300, 22)},
                                                           {"BottomLeft", point(12, 400)},
                                                           {"BottomRight", point(305, 410)}}}}));
  // Three corners keep the outline; "show" still applies.
  host.answer("qajSetImageReviewEditOptions", R"([{"Tetragon": {"TopLeft": {"x": 1, "y": 1},
      "TopRight": {"x": 1, "y": 1}, "BottomLeft": {"x": 1, "y": 1}, "show": true}}])");
  EXPECT_TRUE(view()->cropRectangleShown());
  EXPECT_EQ(host.answer("qajGetImageReviewEditOptions").message, got.message);
  // A refused colour ends the action alone, after what came before it.
  const Answer refused = host.answer("qajSetImageReviewEditOptions", R"([{
      "Crop": {"lineColor": "#000000", "cornerColor": "#GG0000"}, "Tetragon": {"show": true}}])");
  EXPECT_EQ(refused.message, host::Value("Invalid color"));
  // The line colour from the refused call has replaced #A0C0E0: it is applied before the corner
  // colour is read, and nothing is rolled back. Six digits stand for an opaque colour, so #000000
  // is written back with FF for alpha in front.
  EXPECT_EQ(controls::ControlBase::stringFromColor(view()->cropLineColor()), "#FF000000");
  EXPECT_TRUE(view()->cropRectangleShown());
  EXPECT_EQ(host.answer("qajSetImageReviewEditOptions", "[7]").message,
            host::Value(kParametersIncorrect));
}

TEST_F(Review, HighlightsDropNearDuplicatesAndAnswerNothing) {
  // The outer array is the argument list and the inner one its single argument. The third entry's
  // top, 98, is 2 from the first's and its span, 30 to 40, lies inside the first's 10 to 60, so it
  // is dropped. The second, 3 lower but starting at 80, stays. A negative left, a zero width and
  // the bare 7 are each skipped without failing the call.
  ASSERT_TRUE(host.call("qajShowHighlights", R"([[
      {"left": 10, "top": 100, "width": 50, "height": 20},
      {"left": 80, "top": 103, "width": 40, "height": 20},
      {"left": 30, "top": 98, "width": 10, "height": 10},
      {"left": -1, "top": 300, "width": 10, "height": 10},
      {"left": 5, "top": 300, "width": 0, "height": 10},
      {"left": 10, "top": 200.7, "width": 5.9, "height": 5}, 7]])"));
  // Silence can be checked only after the queued work has run; before that, an empty list would
  // prove nothing.
  host.settle();
  EXPECT_TRUE(host.answersFor("cb").empty());
  using Rectangle = kit::tvxQAFBoundingRectangle;
  // The kept entries stay in the order they were sent, and fractions are cut off, not rounded: top
  // 200.7 becomes 200 and width 5.9 becomes 5.
  EXPECT_EQ(view()->highlights(), (std::vector<Rectangle>{Rectangle::withLeft(10, 100, 50, 20),
                                                          Rectangle::withLeft(80, 103, 40, 20),
                                                          Rectangle::withLeft(10, 200, 5, 5)}));
  EXPECT_EQ(view()->highlightColor(), platform::Color::rgba(1, 0.8, 0, 1));
  EXPECT_TRUE(host.answer("qajClearHighlights").ok());
  EXPECT_TRUE(view()->highlights().empty());
  // With no list at all the action does answer, and with an error; its silence holds only once a
  // first argument is there.
  EXPECT_EQ(host.answer("qajShowHighlights", "[]").message, host::Value(kParametersIncorrect));
}

class Barcode : public ::testing::Test {
 protected:
  // Adding the barcode view depends on the camera's permission, so it is granted before any action
  // runs. The test of a denied camera overrides it in its first line.
  Barcode() {
    host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
  }
  std::shared_ptr<standin::BarcodeView> view() { return host.kit().latestBarcode(); }
  TestHost host;
};

TEST_F(Barcode, SetsOptionsOnTheMainQueueAndAnswersAtOnce) {
  ASSERT_TRUE(host.call("qajBCSetOptions", R"([{"guidingLine": "Portrait",
      "symbologies": ["QR", "code128"], "searchDirection": ["Vertical"]}])"));
  // Read before `settle` on purpose: the answer must already be there while the change to the view
  // may still be waiting on the main queue.
  const std::vector<Answer> set = host.answersFor("cb");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_TRUE(set[0].ok());
  EXPECT_EQ(set[0].origin, Origin::AtOnce);
  host.settle();
  // A callback id of its own keeps this answer apart from those already collected under "cb".
  const Answer got = host.answer("qajBCGetOptions", "[]", "get");
  // Names are accepted in any of the letter cases sent here and come back in capitals: "Portrait"
  // as PORTRAIT, "code128" as CODE128.
  EXPECT_EQ(got.at("guidingLine"), host::Value("PORTRAIT"));
  EXPECT_EQ(got.at("symbologies"), host::Value(host::Array{"QR", "CODE128"}));
  EXPECT_EQ(got.at("searchDirection"), host::Value(host::Array{"VERTICAL"}));
  EXPECT_EQ(got.at("imagePreviewSize"),
            host::Value(host::Dictionary{{"width", 1280.0}, {"height", 720.0}}));
  // In turn: no guiding line, an unknown one, an unknown symbology behind a known one, an unknown
  // direction, and a string where an array belongs.
  for (const char* refused : {R"([{"symbologies": ["QR"]}])", R"([{"guidingLine": "Up"}])",
                              R"([{"guidingLine": "off", "symbologies": ["QR", "code11"]}])",
                              R"([{"guidingLine": "off", "searchDirection": ["diagonal"]}])",
                              R"([{"guidingLine": "off", "symbologies": "QR"}])"}) {
    EXPECT_EQ(host.answer("qajBCSetOptions", refused, "bad").message,
              host::Value(kParametersIncorrect))
        << refused;
  }
  // Nothing of a refused call is kept: "off" came in three of them and the line is still PORTRAIT.
  // The review options differ, keeping what was applied before the refused colour.
  EXPECT_EQ(host.answer("qajBCGetOptions", "[]", "again").message, got.message);
  // Numbers outside the tables are answered bare, in place.
  view()->setSymbologies({2, 42});
  // Set on the view directly, past the action's own check of names. Unlike symbology 42, which
  // comes back as 42, this 7 is answered as PORTRAIT.
  view()->setGuidingLine(7);
  const Answer odd = host.answer("qajBCGetOptions", "[]", "odd");
  EXPECT_EQ(odd.at("symbologies"), host::Value(host::Array{"QR", 42}));
  EXPECT_EQ(odd.at("guidingLine"), host::Value("PORTRAIT"));
}

TEST_F(Barcode, PlacesTheViewAtWholePoints) {
  // Without "visibility" the action succeeds and a view is made, but it is left hidden and without
  // a superview.
  const Answer hidden =
      host.answer("qajBCAddView", R"([{"x": 10.9, "y": 0, "width": 300, "height": 200}])");
  EXPECT_TRUE(hidden.ok());
  EXPECT_EQ(view()->superview(), nullptr);
  EXPECT_TRUE(view()->hidden());
  host.answer("qajBCAddView",
              R"([{"x": 10.9, "y": 0, "width": 300, "height": 200, "visibility": true}])");
  // The fraction is cut off, so 10.9 becomes 10; rounding would give 11.
  EXPECT_EQ(view()->frame(), (platform::Rect{10, 0, 300, 200}));
  EXPECT_FALSE(view()->hidden());
  EXPECT_EQ(host.kit().barcodeInitializations(), 1);
  // Neither a string among numbers nor a string with a fraction is taken as a coordinate. Strings
  // of whole numbers throughout are accepted, as the next test shows.
  for (const char* refused : {R"([{"x": "10", "y": 0, "width": 300, "height": 200}])",
                              R"([{"x": "1.5", "y": "0", "width": "3", "height": "2"}])"}) {
    const Answer answer = host.answer("qajBCAddView", refused, "bad");
    EXPECT_EQ(answer.message, host::Value(kParametersIncorrect));
    EXPECT_EQ(answer.origin, Origin::MainQueue);
  }
}

TEST_F(Barcode, RemoveThenAddInOneTurnShowsAFreshView) {
  host.answer("qajBCAddView", R"([{"x": 0, "y": 0, "width": 30, "height": 20,
                                   "visibility": true}])");
  const auto first = view();
  // Both calls are made before the host settles, so the add is sent while the removal may still be
  // waiting. If the add reused the old view, the removal and the add would be at odds over one
  // object.
  ASSERT_TRUE(host.call("qajBCRemoveView", "[]", "r"));
  ASSERT_TRUE(host.call("qajBCAddView", R"([{"x": "", "y": "5", "width": "30", "height": "20",
                                             "visibility": true}])",
                        "a"));
  host.settle();
  EXPECT_TRUE(host.answersFor("r")[0].ok());
  EXPECT_TRUE(host.answersFor("a")[0].ok());
  EXPECT_EQ(first->superview(), nullptr);
  ASSERT_NE(view(), first);
  EXPECT_EQ(view()->superview(), host.plugin().webView());
  // The empty string counts as 0, and the strings "5", "30" and "20" as their numbers.
  EXPECT_EQ(view()->frame(), (platform::Rect{0, 5, 30, 20}));
}

TEST_F(Barcode, FoundBarcodesReachTheListenerWithTheirPicture) {
  const Answer registered = host.answer("qajBCAddEventListener", "[]", "L");
  EXPECT_EQ(registered.origin, Origin::MainQueue);
  EXPECT_EQ(registered.at("eventType"), host::Value("eventRegistered"));
  // The numbers come from the plugin's own name tables, so the checks below cover the way back
  // from number to name without fixing any number here.
  kit::tvxQAFBarCodeResult result;
  result.value = "ABC";
  result.type = bridge::tvxHelperMethods::getBarcodeEnumFromString("PDF417");
  result.dataFormat = bridge::tvxHelperMethods::getBarcodeDataEnumString("ASCII");
  result.direction = bridge::tvxHelperMethods::getBarcodeDirectionEnumFromString("LEFT_RIGHT");
  result.boundingBox.topRight = {40, 2};
  view()->queueBarcode({result, testPicture(60, 40)});
  EXPECT_TRUE(host.answer("qajBCReadBarcode").ok());
  const std::vector<Answer> events = host.answersFor("L");
  // The first event is the registration's own answer and the second the barcode; the listener's
  // callback serves for both.
  ASSERT_EQ(events.size(), 2u);
  const Answer& event = events[1];
  EXPECT_EQ(event.origin, Origin::Kit);
  EXPECT_EQ(event.at("value"), host::Value("ABC"));
  EXPECT_EQ(event.at("type"), host::Value("PDF417"));
  EXPECT_EQ(event.at("dataFormat"), host::Value("ASCII"));
  EXPECT_EQ(event.at("direction"), host::Value("LEFT_RIGHT"));
  EXPECT_EQ(event.at("eventType"), host::Value("eventRaised"));
  EXPECT_EQ(*event.at("boundingBox").find("TopRight")->find("x"), host::Value(40.0));
  EXPECT_EQ(*event.at("image").find("height"), host::Value(60));
  // The barcode's picture went into the image store, where the page can count it like any other
  // image.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));

  // A fresh view after a removal has no delegate until the listener is added again.
  host.answer("qajBCRemoveView");
  host.answer("qajBCAddView", R"([{"x": 0, "y": 0, "width": 30, "height": 20,
                                   "visibility": true}])");
  view()->queueBarcode({result, testPicture(60, 40)});
  host.answer("qajBCReadBarcode");
  // Still the two events from before: the barcode read from the new view reached nobody, although
  // "L" was never unregistered.
  EXPECT_EQ(host.answersFor("L").size(), 2u);
  host.answer("qajBCAddEventListener", "[]", "L2");
  view()->queueBarcode({result, testPicture(60, 40)});
  host.answer("qajBCReadBarcode");
  // The registration and one barcode, so adding the listener again connected it to the view now in
  // use.
  EXPECT_EQ(host.answersFor("L2").size(), 2u);
  EXPECT_EQ(host.answer("qajBCRemoveEventListener", "[]", "R").at("eventType"),
            host::Value("eventUnregistered"));
  // The listener is gone by now, and the failure still reaches the page as the answer to the read
  // itself.
  view()->scriptReadCode(20481);
  EXPECT_FALSE(host.answer("qajBCReadBarcode").ok());
}

TEST_F(Barcode, DeniedCameraTellsOnlyTheFailureListener) {
  host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Denied);
  // The dictionary has no frame, yet no complaint about parameters comes: the denied camera ends
  // the action first.
  ASSERT_TRUE(host.call("qajBCAddView", "[{}]", "silent"));
  host.settle();
  // Looks at the answers for all callbacks, not just "silent", so a failure told under another id
  // would be caught too.
  EXPECT_TRUE(host.delegate().answers().empty());
  host.answer("qajBCAddInitializationFailedListener", "[]", "F");
  ASSERT_TRUE(host.call("qajBCAddView", "[{}]", "silent"));
  host.settle();
  EXPECT_TRUE(host.answersFor("silent").empty());
  // One event for the registration and one for the second add. The first add's failure, which came
  // before there was a listener, is not delivered late.
  ASSERT_EQ(host.answersFor("F").size(), 2u);
  EXPECT_EQ(host.answersFor("F")[1].at("BarcodeInitializationFailedReason"),
            host::Value("Camera access is denied. Please go to Settings->Privacy->Camera and "
                        "enable camera permissions"));
}

// Every action of the two views answers once to odd arguments, keeping its callback, except the
// highlights, which answer nothing to an argument of any kind.
TEST(ReviewAndBarcode, EveryActionAnswersOnceToOddArguments) {
  // The actions run in this order on one host, so each one meets the state the earlier ones left,
  // such as a removal after its add.
  const char* actions[] = {"qajAddImageReviewView",
                           "qajRemoveImageReviewView",
                           "qajSetImageReviewEditOptions",
                           "qajGetImageReviewEditOptions",
                           "qajSetImage",
                           "qajGetImage",
                           "qajClearImage",
                           "qajClearHighlights",
                           "qajBCAddView",
                           "qajBCRemoveView",
                           "qajBCSetOptions",
                           "qajBCGetOptions",
                           "qajBCReadBarcode",
                           "qajBCAddEventListener",
                           "qajBCRemoveEventListener",
                           "qajBCAddInitializationFailedListener",
                           "qajBCRemoveInitializationFailedListener"};
  // The three texts stand for no argument, a null one and one of the wrong kind. Each gets a new
  // host, so listeners and views from one round can't add answers to the next.
  for (const char* arguments : {"[]", "[null]", "[7]"}) {
    TestHost host;
    // There is no fixture here to grant the permission, and with a denied camera `qajBCAddView`
    // would give no answer and fail the count.
    host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
    int callback = 0;
    for (const char* action : actions) {
      // Ids run from cb0 to cb16, one for each action, so an extra answer is charged to the action
      // that caused it.
      const std::string id = "cb" + std::to_string(callback++);
      ASSERT_TRUE(host.call(action, arguments, id));
      host.settle();
      const std::vector<Answer> answers = host.answersFor(id);
      ASSERT_EQ(answers.size(), 1u) << action << " " << arguments;
      EXPECT_TRUE(answers[0].keepCallback) << action;
    }
    ASSERT_TRUE(host.call("qajShowHighlights", arguments, "h"));
    host.settle();
    // Only the empty list has no first argument and gets the error; null and 7 are met with
    // silence. The string view makes this compare the text, where two plain pointers would compare
    // addresses.
    EXPECT_EQ(host.answersFor("h").size(), std::string_view(arguments) == "[]" ? 1u : 0u);
  }
}

}  // namespace
}  // namespace webshell::testing

// Every action of the camera's family and of the barcode and review views through `exec`, with
// the three odd arguments [], [null] and [7], once over a bare plugin and once with the camera view
// shown and every experience bound: each answers as often, in the way and from where its table
// row says, and every answer keeps its callback.
#include <set>

#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

using plugin::Family;

// One letter per argument: o a success at once, O a success from the main queue, e and E a
// failure likewise, - no answer, 2 two successes at once (registered, then raised).
struct SweepRow {
  // The name handed to `exec`. The sweep also uses it as the callback ID, so two rows may not
  // share a name.
  std::string_view action;
  // Letters for a host on which the sweep does no set-up. The position is the index into
  // kArguments: first [], then [null], then [7].
  std::string_view bare;
  // The same three positions after bindEverything. Where the columns differ, the answer depends on
  // a bound experience: qajFCETakePicture fails with EEE when bare and succeeds with OOO when
  // bound.
  std::string_view bound;
};

// The rows run in this order over one host, so state left by one row is there for the next. The
// first row draws the control's ID, so the bare sweep has one as well. To read a row: "eeE" for
// qajFCEBindCaptureControl means that [] and [null] fail at once, while [7] fails only on the main
// queue, where the drawn ID is 42 and not 7.
constexpr SweepRow kSweep[] = {
    {"qajGetImageCaptureControlID", "OOO", "OOO"},
    {"qajForceTakePicture", "ooo", "ooo"},
    {"qajForceTakePictureFocusAgain", "eee", "eee"},
    {"qajAddCameraView", "eee", "eee"},
    {"qajRemoveCameraView", "ooo", "ooo"},
    {"qajSetImageCaptureOptions", "eee", "eee"},
    {"qajGetImageCaptureOptions", "OOO", "OOO"},
    {"qajAddImageCapturedListener", "ooo", "ooo"},
    {"qajRemoveImageCapturedListener", "ooo", "ooo"},
    {"qajAddStablityDelayListener", "ooo", "ooo"},
    {"qajRemoveStablityDelayListener", "ooo", "ooo"},
    {"qajAddLevelnessListener", "ooo", "ooo"},
    {"qajRemoveLevelnessListener", "ooo", "ooo"},
    {"qajAddFocusListener", "ooo", "ooo"},
    {"qajRemoveFocusListener", "ooo", "ooo"},
    {"qajAddCameraInitializationListener", "222", "222"},
    {"qajRemoveCameraInitializationListener", "ooo", "ooo"},
    {"qajAddCameraInitializationFailedListener", "ooo", "ooo"},
    {"qajRemoveCameraInitializationFailedListener", "ooo", "ooo"},
    {"qajSetImageResolution", "eee", "eee"},
    {"qajAddTorchLuminanceListener", "222", "222"},
    {"qajRemoveTorchLuminanceListener", "ooo", "ooo"},
    {"qajSetFocusAreas", "eee", "eee"},
    {"qajGetMaxFocusAreas", "ooo", "ooo"},
    {"qajSetCameraType", "eee", "eee"},
    {"qajQEASetCaptureExperienceAndQuickExtractionSettings", "eee", "eee"},
    {"qajQEAAddQuickExtractionFieldsListener", "ooo", "ooo"},
    {"qajQEARemoveQuickExtractionFieldsListener", "ooo", "ooo"},
    {"qajQEAAddQuickExtractionFaceListener", "ooo", "ooo"},
    {"qajQEARemoveQuickExtractionFaceListener", "ooo", "ooo"},
    {"qajQEADestroy", "ooo", "ooo"},
    {"qajBCAddView", "eee", "eee"},
    {"qajBCRemoveView", "OOO", "OOO"},
    {"qajBCSetOptions", "eee", "eee"},
    {"qajBCGetOptions", "ooo", "ooo"},
    {"qajBCReadBarcode", "ooo", "ooo"},
    {"qajBCAddEventListener", "OOO", "OOO"},
    {"qajBCRemoveEventListener", "OOO", "OOO"},
    {"qajBCAddInitializationFailedListener", "ooo", "ooo"},
    {"qajBCRemoveInitializationFailedListener", "ooo", "ooo"},
    {"qajAddImageReviewView", "eee", "eee"},
    {"qajRemoveImageReviewView", "OOO", "OOO"},
    {"qajSetImageReviewEditOptions", "eee", "eee"},
    {"qajGetImageReviewEditOptions", "ooo", "ooo"},
    {"qajSetImage", "eee", "eee"},
    {"qajGetImage", "eee", "eee"},
    {"qajClearImage", "ooo", "ooo"},
    {"qajShowHighlights", "e--", "e--"},
    {"qajClearHighlights", "ooo", "ooo"},
    {"qajFCEBindCaptureControl", "eeE", "eeE"},
    {"qajCHEBindCaptureControl", "eeE", "eeE"},
    {"qajDCBindCaptureControl", "eeE", "eeE"},
    {"qajPCBindCaptureControl", "eeE", "eeE"},
    {"qajSCBindCaptureControl", "eeE", "eeE"},
    {"qajFCEBindCaptureControlWithOptions", "eee", "eee"},
    {"qajCHEBindCaptureControlWithOptions", "eee", "eee"},
    {"qajDCBindCaptureControlWithOptions", "eee", "eee"},
    {"qajPCBindCaptureControlWithOptions", "eee", "eee"},
    {"qajSCBindCaptureControlWithOptions", "eee", "eee"},
    {"qajFCETakePicture", "EEE", "OOO"},
    {"qajCHETakePicture", "EEE", "OOO"},
    {"qajDCTakePicture", "EEE", "OOO"},
    {"qajPCTakePicture", "EEE", "OOO"},
    {"qajSCTakePicture", "EEE", "OOO"},
    {"qajFCETakePictureContinually", "EEE", "OOO"},
    {"qajCHETakePictureContinually", "EEE", "OOO"},
    {"qajDCTakePictureContinually", "EEE", "OOO"},
    {"qajPCTakePictureContinually", "EEE", "OOO"},
    {"qajFCEStopCapture", "EEE", "OOO"},
    {"qajCHEStopCapture", "EEE", "OOO"},
    {"qajDCStopCapture", "EEE", "OOO"},
    {"qajPCStopCapture", "EEE", "OOO"},
    {"qajSCStopCapture", "EEE", "OOO"},
    {"qajFCESetOptions", "EEE", "EEE"},
    {"qajCHESetOptions", "EEE", "EEE"},
    {"qajDCSetOptions", "EEE", "Eee"},
    {"qajPCSetOptions", "EEE", "Eee"},
    {"qajSCSetOptions", "EEE", "Eee"},
    {"qajFCEGetOptions", "EEE", "OOO"},
    {"qajCHEGetOptions", "EEE", "OOO"},
    {"qajDCGetOptions", "EEE", "OOO"},
    {"qajPCGetOptions", "EEE", "OOO"},
    {"qajSCGetOptions", "EEE", "OOO"},
    {"qajFCEGetDefaultGlareThreshold", "EEE", "ooo"},
    {"qajDCGetDefaultGlareThreshold", "EEE", "ooo"},
    {"qajFCEDestroy", "ooo", "ooo"},
    {"qajCHEDestroy", "ooo", "ooo"},
    {"qajDCDestroy", "ooo", "ooo"},
    {"qajPCDestroy", "ooo", "ooo"},
    {"qajSCDestroy", "ooo", "ooo"},
    {"qajFCEAddImageCapturedListener", "ooo", "ooo"},
    {"qajFCERemoveImageCapturedListener", "ooo", "ooo"},
    {"qajCHEAddImageCapturedListener", "ooo", "ooo"},
    {"qajCHERemoveImageCapturedListener", "ooo", "ooo"},
    {"qajDCAddImageCapturedListener", "ooo", "ooo"},
    {"qajDCRemoveImageCapturedListener", "ooo", "ooo"},
    {"qajPCAddImageCapturedListener", "ooo", "ooo"},
    {"qajPCRemoveImageCapturedListener", "ooo", "ooo"},
    {"qajSCAddImageCapturedListener", "ooo", "ooo"},
    {"qajSCRemoveImageCapturedListener", "ooo", "ooo"},
    {"qajFCEAddImageCapturedEventListener", "ooo", "ooo"},
    {"qajFCERemoveImageCapturedEventListener", "ooo", "ooo"},
    {"qajCHEAddImageCapturedEventListener", "ooo", "ooo"},
    {"qajCHERemoveImageCapturedEventListener", "ooo", "ooo"},
    {"qajDCAddImageCapturedEventListener", "ooo", "ooo"},
    {"qajDCRemoveImageCapturedEventListener", "ooo", "ooo"},
    {"qajPCAddImageCapturedEventListener", "ooo", "ooo"},
    {"qajPCRemoveImageCapturedEventListener", "ooo", "ooo"},
    {"qajFCEAddImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajFCERemoveImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajCHEAddImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajCHERemoveImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajDCAddImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajDCRemoveImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajPCAddImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajPCRemoveImageAboutToCaptureListener", "ooo", "ooo"},
    {"qajFCEAddImageJustCapturedListener", "ooo", "ooo"},
    {"qajFCERemoveImageJustCapturedListener", "ooo", "ooo"},
    {"qajCHEAddImageJustCapturedListener", "ooo", "ooo"},
    {"qajCHERemoveImageJustCapturedListener", "ooo", "ooo"},
    {"qajDCAddImageJustCapturedListener", "ooo", "ooo"},
    {"qajDCRemoveImageJustCapturedListener", "ooo", "ooo"},
    {"qajPCAddImageJustCapturedListener", "ooo", "ooo"},
    {"qajPCRemoveImageJustCapturedListener", "ooo", "ooo"},
};

// The index here picks the letter in `bare` and `bound`, so a fourth argument needs a fourth
// letter in both columns of each row; reading past the end of a string_view is undefined.
constexpr const char* kArguments[] = {"[]", "[null]", "[7]"};

// Folds the answers of one call into a table letter. Anything that the alphabet cannot express
// becomes '?', which no row contains, so the comparison fails and names the action.
char letterOf(const std::vector<Answer>& answers) {
  if (answers.empty()) return '-';
  // Has to come before the size check below, which turns any other pair into '?'. Only status and
  // origin are compared, so that the first answer is the registration and the second the event is
  // not checked here.
  if (answers.size() == 2 && answers[0].ok() && answers[1].ok() &&
      answers[0].origin == Origin::AtOnce && answers[1].origin == Origin::AtOnce)
    return '2';
  // Three or more answers end here, as does a pair with a failure or with an answer from the main
  // queue.
  if (answers.size() != 1) return '?';
  const Answer& answer = answers[0];
  // Origins such as the kit's thread or the global queue have no letter. Without this guard they
  // would pass for an answer at once, because `later` would be false.
  if (answer.origin != Origin::AtOnce && answer.origin != Origin::MainQueue) return '?';
  const bool later = answer.origin == Origin::MainQueue;
  if (answer.ok()) return later ? 'O' : 'o';
  return later ? 'E' : 'e';
}

// The camera view over the page and all five experiences bound with the drawn ID; their answers
// go to a callback of their own.
void bindEverything(TestHost& host) {
  // These answers are not checked here. A set-up that did not work shows in the sweep instead, as
  // an E where the bound column has an O.
  host.call("qajAddCameraView", R"([{"x": 0, "y": 0, "width": 320, "height": 400,
                                     "visibility": true}])",
            "setup");
  // The sweep calls this before each bound row, so the same experiences are bound over and over on
  // one host; binding again has to leave them usable.
  for (const char* bind :
       {"qajFCEBindCaptureControl", "qajCHEBindCaptureControl", "qajDCBindCaptureControl",
        "qajPCBindCaptureControl", "qajSCBindCaptureControl"}) {
    // 42 is the ID that the scripted draw gives the control, and the sweep asserts it before the
    // first bind. Another ID would leave the experiences unbound.
    host.call(bind, "[42]", "setup");
  }
  // Lets work queued by the set-up finish, so that it does not run in the middle of the row's own
  // action.
  host.settle();
}

// Compares the sweep with the plugin's own table in both directions: an action without a row
// fails, and so does a row for an action that is gone or has moved to another family.
TEST(ControlActions, TheSweepListsEveryActionOfTheThreeFamilies) {
  std::set<std::string_view> listed;
  // A set swallows duplicates, so a repeated row would go unnoticed in the comparison below;
  // `second` is false for it.
  for (const SweepRow& row : kSweep) EXPECT_TRUE(listed.insert(row.action).second) << row.action;
  std::set<std::string_view> families;
  for (const plugin::ActionRow& row : plugin::actionTable()) {
    if (row.family == Family::ImageCaptureControl || row.family == Family::BarcodeCaptureControl ||
        row.family == Family::ImageReviewEdit)
      families.insert(row.action);
  }
  EXPECT_EQ(listed, families);
  // The count catches an action that vanished from both tables at once, which the comparison
  // cannot see. It is 106 for the image capture control and 9 each for barcode and review.
  EXPECT_EQ(listed.size(), 124u);
}

// Makes six passes, two states by three arguments, each running the whole table over a host of its
// own.
TEST(ControlActions, EveryActionAnswersAsItsRowSaysToOddArguments) {
  for (const bool bound : {false, true}) {
    for (std::size_t shape = 0; shape < std::size(kArguments); ++shape) {
      // A new host for each pass, so listeners registered under one argument cannot answer in the
      // next.
      TestHost host;
      // Fixed before the first action, so that the camera's answers do not depend on a host's
      // starting status.
      host.platform().cameraPermission().setStatus(platform::CameraAuthorization::Authorized);
      // The scripted draw of 41 comes out as control ID 42, the number that bindEverything passes.
      host.platform().randomSource().scriptDraws(9999, {41});
      if (bound) {
        // The ID has to be drawn before anything can be bound to it. A wrong ID ends the test
        // here, rather than as a failure in many bound rows.
        ASSERT_EQ(host.answer("qajGetImageCaptureControlID", "[]", "setup").message,
                  host::Value(42));
      }
      // Sums the answers that the table promises for this pass, for the check after the last row.
      std::size_t expected = 0;
      for (const SweepRow& row : kSweep) {
        // Repeated for each row because rows undo it: qajRemoveCameraView is the fifth, and the
        // destroy actions come in the midst of the table.
        if (bound) bindEverything(host);
        const std::string callbackId(row.action);
        ASSERT_TRUE(host.call(row.action, kArguments[shape], callbackId));
        // Answers marked O and E come from the main queue, so they are there to read only after it
        // has run.
        host.settle();
        const std::vector<Answer> answers = host.answersFor(callbackId);
        const char want = (bound ? row.bound : row.bare)[shape];
        // An expectation and not an assertion, so one wrong row does not hide those after it. For
        // qajDCSetOptions bound, "Eee" gives E for shape 0 and e for shapes 1 and 2.
        EXPECT_EQ(letterOf(answers), want)
            << row.action << " " << kArguments[shape] << (bound ? " bound" : " bare");
        for (const Answer& answer : answers) EXPECT_TRUE(answer.keepCallback) << row.action;
        // With [] a pass adds up to 126: 124 rows plus a second answer from each of the two
        // listeners marked 2. With [null] or [7] it is 125, as qajShowHighlights then stays
        // silent.
        expected += want == '-' ? 0 : want == '2' ? 2 : 1;
      }
      // Nothing answered a callback after its own action.
      std::size_t seen = 0;
      // Counts over the whole pass. An event that reached a listener during a later row came after
      // that listener's answers were read, so only this total shows it.
      for (const Answer& answer : host.delegate().answers()) seen += answer.callbackId != "setup";
      EXPECT_EQ(seen, expected) << kArguments[shape];
    }
  }
}

}  // namespace
}  // namespace webshell::testing

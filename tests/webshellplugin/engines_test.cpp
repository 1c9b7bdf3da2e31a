// The image processor's actions and events through `exec`, over the stand-in processor.
#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/standin/codec.h"

namespace webshell::testing {
namespace {

// The two refusals that recur in these tests. The second also serves as a probe: a cancel that
// gets it proves that no processing is left running.
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kNoActiveProcess = "There is no active process to cancel.";

// Makes a one-element argument list of a text. Nothing is escaped, so it suits image IDs and not
// texts that contain quotes.
std::string quoted(const std::string& text) { return "[\"" + text + "\"]"; }

// Each test gets its own host, so the options, the listeners and the image store start afresh.
class Engines : public ::testing::Test {
 protected:
  // The 1000 by 600 pixels are the size that the result event is compared with.
  std::string storePicture() { return host.storePicture(testPicture(1000, 600)); }
  Answer options() { return host.answer("qagImageProcessorGetOptions"); }

  TestHost host;
};

// Follows one processing from start to result. The start is answered to its own callback, while
// the result goes to the listener's.
TEST_F(Engines, ProcessesIntoANewImageHeardOnAKitThread) {
  const std::string input = storePicture();
  // The registration is the first answer on "L", so the results are counted from the second on.
  ASSERT_EQ(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").at("eventType"),
            host::Value("eventRegistered"));
  const Answer set =
      host.answer("qagImageProcessorSetOptions",
                  R"([{"ImageProcessorConfiguration": {"rotateType": "rotate_90"}}])");
  EXPECT_TRUE(set.ok());
  const Answer got = options();
  // Setting one of the three configurations leaves the other two null, so only one kind is in
  // force after this call.
  EXPECT_TRUE(got.at("BasicSettingsProfile").isNull());
  EXPECT_TRUE(got.at("ImagePerfectionProfile").isNull());
  // The value was sent in small letters and comes back in the spelling of the constant.
  EXPECT_EQ(entryOf(got.at("ImageProcessorConfiguration"), "rotateType"), host::Value("ROTATE_90"));

  // The stand-in's result names no file, so a result that came while its start is still inside
  // the kit would be the start's to tell: the kit is held until the start has been answered.
  host.kit().processor().hold();
  // Called directly and not through host.answer, because the processor is held and the result is
  // not to come yet.
  ASSERT_TRUE(host.call("qagProcessImage", quoted(input), "start"));
  host.settle(false);
  ASSERT_EQ(host.answersFor("start").size(), 1u);
  const Answer started = host.answersFor("start")[0];
  EXPECT_TRUE(started.ok());
  // The start is answered from a global queue, not from inside `exec`, so it is read only after
  // settling.
  EXPECT_EQ(started.origin, Origin::GlobalQueue);
  // The ErrorMsg key is there in a success too, so its presence does not mean a failure; the
  // status decides.
  EXPECT_TRUE(started.message.find("ErrorMsg"));
  host.kit().processor().release();
  host.settle();
  const std::vector<Answer> events = host.answersFor("L");
  ASSERT_EQ(events.size(), 2u);
  const Answer& event = events[1];
  // The result arrives on the kit's own thread, without a hop to the main queue.
  EXPECT_EQ(event.origin, Origin::Kit);
  EXPECT_EQ(event.at("eventType"), host::Value("eventRaised"));
  EXPECT_EQ(event.at("width"), host::Value(1000));
  EXPECT_EQ(event.at("height"), host::Value(600));
  // srcID leads back to the input, while the result itself is stored under a new ID. That makes
  // two images in the store.
  EXPECT_EQ(event.at("srcID"), host::Value(input));
  EXPECT_NE(event.at("ID"), host::Value(input));
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(2));
  // The end of the processing has been noted, so there is nothing left to cancel.
  EXPECT_EQ(host.answer("qagCancelImageProcess").message, host::Value(kNoActiveProcess));
}

// Holding the processor keeps the first processing open for as long as the test needs, with no
// dependence on timing.
TEST_F(Engines, AnswersBusyWhileTheProcessorIsHeld) {
  const std::string input = storePicture();
  host.kit().processor().hold();
  EXPECT_TRUE(host.call("qagProcessImage", quoted(input), "first"));
  host.settle(false);
  // The second start is answered while the first is still held; `at` throws if no answer came.
  const Answer busy = [&] {
    host.call("qagProcessImage", quoted(input), "second");
    host.settle(false);
    return host.answersFor("second").at(0);
  }();
  EXPECT_EQ(busy.status, host::ResultStatus::Error);
  EXPECT_EQ(busy.at("ErrorMsg"), host::Value("Image processor is busy for page process"));
  // rfind from position 0 is a test for the prefix. The rest of the text is left open.
  EXPECT_EQ(busy.at("ErrorDesc").asString()->rfind("Another thread is calling ", 0), 0u);
  EXPECT_TRUE(host.services().engines().isProcessing());
  // The refusal leaves the running processing cancellable.
  EXPECT_TRUE(host.call("qagCancelImageProcess", "[]", "cancel"));
  host.kit().processor().release();
  host.settle();
  // A cancel that finds a running processing sends no answer; only one with nothing to cancel is
  // answered, with a failure.
  EXPECT_TRUE(host.answersFor("cancel").empty());
  EXPECT_FALSE(host.services().engines().isProcessing());
  // The cancelled processing adds nothing to its callback: the one answer is that of its start.
  EXPECT_EQ(host.answersFor("first").size(), 1u);
}

// Listening is optional. The busy state has to be cleared all the same, or each later start would
// be refused.
TEST_F(Engines, AResultWithoutAListenerStillEndsTheProcessing) {
  const std::string input = storePicture();
  EXPECT_TRUE(host.answer("qagProcessImage", quoted(input)).ok());
  // Without a listener the result is not stored, so only the input is counted.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
  EXPECT_EQ(host.answer("qagCancelImageProcess").message, host::Value(kNoActiveProcess));
}

// Shows that removing the progress listener leaves the result listener in place.
TEST_F(Engines, ReportsProgressAndStopsReportingAfterARemove) {
  const std::string input = storePicture();
  host.answer("qagImageProcessorAddProcessProgressListener", "[]", "P");
  host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
  host.answer("qagProcessImage", quoted(input));
  const std::vector<Answer> progress = host.answersFor("P");
  // One registration and three progress reports, the last of which stands at 100.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[3].at("ProgressPercent"), host::Value(100));
  const Answer removed = host.answer("qagImageProcessorRemoveProcessProgressListener", "[]", "R");
  // The removal is answered on its own callback, "R", from the main queue; "P" hears nothing of
  // it.
  EXPECT_EQ(removed.origin, Origin::MainQueue);
  EXPECT_EQ(removed.at("eventType"), host::Value("eventUnregistered"));
  host.answer("qagProcessImage", quoted(input));
  // The second processing adds no progress, so the count stays at 4.
  EXPECT_EQ(host.answersFor("P").size(), 4u);
  // One registration and two results, which proves that the second processing did run to its end.
  EXPECT_EQ(host.answersFor("L").size(), 3u);
}

// There is one listener for each event. The old callback keeps only its registration and gets no
// word that it was replaced.
TEST_F(Engines, ALaterListenerReplacesTheEarlierOne) {
  const std::string input = storePicture();
  host.answer("qagImageProcessorAddImageOutEventListener", "[]", "old");
  host.answer("qagImageProcessorAddImageOutEventListener", "[]", "new");
  host.answer("qagProcessImage", quoted(input));
  EXPECT_EQ(host.answersFor("old").size(), 1u);
  EXPECT_EQ(host.answersFor("new").size(), 2u);
}

// The path is given relative to the documents folder, and the event names it in that same relative
// form.
TEST_F(Engines, WritesTheOutputFileWhereTheOptionsSay) {
  const std::string input = storePicture();
  host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
  EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", R"(["out/p"])").ok());
  EXPECT_EQ(host.answer("qagGetProcessedImageFilePath").message, host::Value("out/p"));
  // A path that leads out of the folder is refused, and the one set before stays in force, as the
  // event below shows.
  EXPECT_EQ(host.answer("qagSpecifyProcessedImageFilePath", R"(["../p"])").message,
            host::Value(kParametersIncorrect));
  // The output goes to a file only with the file representation; the path alone does not choose
  // it.
  ASSERT_TRUE(
      host.answer(
              "qagImageProcessorSetOptions",
              R"([{"ProcessedImage": {"representation": "image_rep_file", "mimeType": "MIMETYPE_PNG"},
                               "BasicSettingsProfile": {"outputBitDepth": "GRAYSCALE"}}])")
          .ok());
  host.answer("qagProcessImage", quoted(input));
  // The result is the last answer on "L", after the registration.
  const Answer event = host.answersFor("L").back();
  EXPECT_EQ(event.at("filePath"), host::Value("out/p"));
  EXPECT_EQ(event.at("representation"), host::Value("IMAGE_REP_FILE"));
  const auto written = host.kit().platform().codec().loadFile(host.documents() + "/out/p");
  ASSERT_TRUE(written);
  // GRAYSCALE in the options reaches the written file, which loads with 8 bits of grey per pixel.
  EXPECT_EQ(written->format(), platform::PixelFormat::Gray8);
  // The profile used reports the depth as "8", not under the name that was set.
  EXPECT_EQ(entryOf(event.at("basicSettingsProfileUsed"), "outputBitDepth"), host::Value("8"));
}

TEST_F(Engines, SetsAndDescribesTheOptions) {
  // Before any options are set there is already an image processor configuration in force.
  EXPECT_FALSE(options().at("ImageProcessorConfiguration").isNull());
  // The call names none of the three configurations, so it fails. It still has an effect: the MIME
  // type is taken over as MIMETYPE_TIFF, and all three configurations read null afterwards.
  const Answer failed = host.answer("qagImageProcessorSetOptions",
                                    R"([{"ProcessedImage": {"mimeType": "mimetype_tif"}}])");
  EXPECT_EQ(failed.message, host::Value(kParametersIncorrect));
  Answer got = options();
  EXPECT_EQ(entryOf(got.at("ProcessedImage"), "mimeType"), host::Value("MIMETYPE_TIFF"));
  EXPECT_TRUE(got.at("BasicSettingsProfile").isNull());
  EXPECT_TRUE(got.at("ImagePerfectionProfile").isNull());
  EXPECT_TRUE(got.at("ImageProcessorConfiguration").isNull());

  // All three configurations are set in one call and all are kept, unlike after a call that names
  // just one.
  ASSERT_TRUE(host.answer("qagImageProcessorSetOptions", R"([{
      "BasicSettingsProfile": {"rotateType": "rotate_auto", "cropType": "CROP_QUICKANALYSIS",
        "doDeskew": "yes", "inputDocShortEdge": "2.125", "outputDPI": 300.7, "outputBitDepth": "grayscale",
        "BoundingTetragon": {"BottomLeft": {"x": 10, "y": "20"}, "BottomRight": {"x": 30, "y": 40}}},
      "ImagePerfectionProfile": {"name": "n", "useTargetFrameCrop": "t"},
      "ImageProcessorConfiguration": {"ippString": "_DeviceType_2", "outputColorDepth": "grayscale",
        "DocumentDimensions": {"shortEdge": 2.5, "longEdge": null}, "advancedConfiguration": ""}}])")
                  .ok());
  got = options();
  // The basic profile is described in texts throughout: 2.125 becomes "2.125000", 300.7 is cut to
  // "300", and a corner left out reads as zeros. "grayscale" in small letters is not recognised
  // here and gives COLOR.
  EXPECT_EQ(toJson(got.at("BasicSettingsProfile")), toJson(fromJson(R"({
      "rotateType": "ROTATE_AUTO", "cropType": "CROP_QUICKANALYSIS", "doDeskew": "true",
      "inputDocShortEdge": "2.125000", "inputDocLongEdge": "0.000000", "outputDPI": "300",
      "outputBitDepth": "COLOR",
      "BoundingTetragon": {"TopLeft": {"x": "0.000000", "y": "0.000000"},
        "TopRight": {"x": "0.000000", "y": "0.000000"},
        "BottomLeft": {"x": "10.000000", "y": "20.000000"},
        "BottomRight": {"x": "30.000000", "y": "40.000000"}}})")));
  // "t" counts as true, and a flag left out is described as "false".
  EXPECT_EQ(
      toJson(got.at("ImagePerfectionProfile")),
      toJson(fromJson(
          R"({"name": "n", "useMRZPassportDetection": "false", "useTargetFrameCrop": "true"})")));
  // This configuration keeps numbers as numbers, so 2.5 stays 2.5 and an unset outputDPI is 0. It
  // also accepts "grayscale" in small letters, which the basic profile does not.
  const host::Value& configuration = got.at("ImageProcessorConfiguration");
  EXPECT_EQ(entryOf(configuration, "ippString"), host::Value("_DeviceType_2"));
  EXPECT_EQ(entryOf(configuration, "outputColorDepth"), host::Value("GRAYSCALE"));
  EXPECT_EQ(entryOf(entryOf(configuration, "DocumentDimensions"), "shortEdge"), host::Value(2.5));
  EXPECT_EQ(configuration.find("advancedConfiguration"), nullptr);
  EXPECT_EQ(entryOf(configuration, "outputDPI"), host::Value(0));

  // A number where a dictionary belongs is a wrong argument.
  EXPECT_EQ(host.answer("qagImageProcessorSetOptions", R"([{"BasicSettingsProfile": 7}])").message,
            host::Value(kParametersIncorrect));
}

class QuickAnalysis : public Engines {
 protected:
  // Sets one flag, one corner and a small review image, and leaves the rest at its defaults, so
  // that the tests can tell scripted values from unscripted ones.
  kit::tvxQAFQuickAnalysisFeedback blurry() {
    kit::tvxQAFQuickAnalysisFeedback feedback;
    feedback.isBlurry = true;
    // 10.5 has an exact binary form, so it can be compared for equality after its way through a
    // float.
    feedback.tetragonCorners.topLeft = {10.5, 20};
    feedback.quickReviewUIImage = testPicture(40, 30);
    return feedback;
  }
};

TEST_F(QuickAnalysis, SendsTheScriptedFeedbackWithItsReviewImage) {
  const std::string input = storePicture();
  // Has to be scripted before the start; without a script the analysis is reported as not
  // available.
  host.kit().processor().scriptQuickAnalysis({0, blurry()});
  host.answer("qagImageProcessorAddAnalysisCompleteListener", "[]", "A");
  const Answer started =
      host.answer("qagImageProcessorDoQuickAnalysis",
                  R"([{"imageID": ")" + input + R"(", "generateOutputImage": true}])");
  EXPECT_TRUE(started.ok());
  const std::vector<Answer> events = host.answersFor("A");
  // The registration and the one result.
  ASSERT_EQ(events.size(), 2u);
  const Answer& event = events[1];
  EXPECT_EQ(event.origin, Origin::Kit);
  EXPECT_EQ(event.at("eventType"), host::Value("eventRaised"));
  const host::Value& feedback = event.at("QuickAnalysisFeedback");
  EXPECT_EQ(entryOf(feedback, "blurry"), host::Value(true));
  EXPECT_EQ(entryOf(feedback, "glareDetected"), host::Value(false));
  // Feedback and image have to name the same ID, which is that of the stored output image.
  EXPECT_EQ(entryOf(feedback, "imageID"), entryOf(event.at("image"), "ID"));
  EXPECT_EQ(entryOf(entryOf(event.at("BoundingTetragon"), "TopLeft"), "x"), host::Value(10.5f));
  // The review image travels inside the event as base64 text. Decoding it as a JPEG checks both
  // layers.
  const auto review = platform::base64Decode(*event.at("viewBoundariesImage").asString());
  ASSERT_TRUE(review);
  EXPECT_TRUE(standin::decodeJpeg(review->data(), review->size()));
  // The input and the generated output image.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(2));
}

// Keeps two kinds of failure apart: a good argument with no analysis to be had, and arguments that
// are refused before one is tried.
TEST_F(QuickAnalysis, FailsWhenNotAvailableOrTheArgumentIsWrong) {
  const std::string input = storePicture();
  // The argument is valid, even with the threshold given as text, so the failure comes from the
  // processor.
  const Answer unscripted =
      host.answer("qagImageProcessorDoQuickAnalysisWithSettings",
                  R"([{"imageID": ")" + input + R"(", "settings": {"blurThreshold": "70"}}])");
  EXPECT_EQ(unscripted.status, host::ResultStatus::Error);
  EXPECT_EQ(unscripted.at("ErrorMsg"), host::Value("Quick analysis not available"));
  for (const std::string& bad :
       {R"([{"imageID": ")" + input + R"(", "generateOutputImage": null}])",
        std::string(R"([{"imageID": null}])"), std::string("[null]"),
        R"([{"imageID": ")" + input + R"(", "settings": null}])"}) {
    // The settings are read by the action with settings only, so the bad argument that contains
    // them has to go to that one.
    const char* action = bad.find("settings") != std::string::npos
                             ? "qagImageProcessorDoQuickAnalysisWithSettings"
                             : "qagImageProcessorDoQuickAnalysis";
    EXPECT_EQ(host.answer(action, bad).message, host::Value(kParametersIncorrect)) << bad;
  }
  // A missing imageID gets a message of its own, while an imageID of null above is a wrong
  // argument.
  EXPECT_EQ(
      host.answer("qagImageProcessorDoQuickAnalysis", R"([{"generateOutputImage": 1}])").message,
      host::Value("The image id you have sent is not valid."));
}

// Leaving generateOutputImage out works like turning it off: nothing is added to the store, and
// the event names the input.
TEST_F(QuickAnalysis, AnalysesTheImageItselfWithoutAnOutputImage) {
  const std::string input = storePicture();
  kit::tvxQAFQuickAnalysisFeedback feedback = blurry();
  // Without a review image in the feedback, the event has none to send either.
  feedback.quickReviewUIImage.reset();
  host.kit().processor().scriptQuickAnalysis({0, feedback});
  host.answer("qagImageProcessorAddAnalysisCompleteListener", "[]", "A");
  host.answer("qagImageProcessorAddAnalysisProgressListener", "[]", "P");
  host.answer("qagImageProcessorDoQuickAnalysis", R"([{"imageID": ")" + input + R"("}])");
  const Answer event = host.answersFor("A").back();
  EXPECT_EQ(entryOf(event.at("image"), "ID"), host::Value(input));
  EXPECT_EQ(event.at("viewBoundariesImage"), host::Value(""));
  // Progress has its own listener, and its last report is 100.
  EXPECT_EQ(host.answersFor("P").back().at("AnalysisProgressPercent"), host::Value(100));
  // Still the input alone, against two in the test with an output image.
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
}

}  // namespace
}  // namespace webshell::testing

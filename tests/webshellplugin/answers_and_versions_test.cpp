// What a command gets when the delivery of its answer throws, or its background block does; what
// a chip reader's failure leaves in the log; and how the stand-in kit orders project versions.
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/kit/nfc.h"
#include "webshellplugin/standin/queues.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

bool logHolds(TestHost& host, std::string_view text) {
  for (const std::string& line : host.platform().systemLog().lines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Where a delivery throws: never, before it hands the answer on, or after.
enum class Throws { Never, Before, After };

// Hands answers on to the dispatcher, throwing where the test says.
class FailingDelivery : public bridge::tvxPluginProtocol {
 public:
  FailingDelivery(bridge::tvxPluginProtocol& through, Throws success, Throws failure)
      : through_(through), success_(success), failure_(failure) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    deliver(success_, [&] { through_.sendSuccessCallBack(std::move(value), callbackId); });
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    deliver(failure_, [&] { through_.sendFailureCallBack(std::move(value), callbackId); });
  }

 private:
  static void deliver(Throws when, const std::function<void()>& handOn) {
    if (when == Throws::Before) throw std::runtime_error("the delivery failed");
    handOn();
    if (when == Throws::After) throw std::runtime_error("the delivery failed");
  }

  bridge::tvxPluginProtocol& through_;
  const Throws success_, failure_;
};

std::string describe(Throws when) {
  return when == Throws::Never ? "never" : when == Throws::Before ? "before" : "after";
}

// A block as a service posts it, with the failure answer that services give their blocks: it may
// answer, and then it throws.
TEST(BlockAnswers, EveryBlockIsAnsweredOnceWhereverItsDeliveryThrows) {
  struct Case {
    bool answersSuccess, answersFailure;
    Throws success, failure;
    std::size_t answers;
    host::ResultStatus status;
    const char* message;       // of the answer heard; none for a success without one
    bool answersNull = false;  // the success answered is a string that is none
  };
  constexpr auto Ok = host::ResultStatus::Ok;
  constexpr auto Error = host::ResultStatus::Error;
  const Case cases[] = {
      // Answered, and the answer left: the throw after it adds nothing.
      {true, false, Throws::Never, Throws::Never, 1, Ok, "done"},
      {false, true, Throws::Never, Throws::Never, 1, Error, "refused"},
      {true, false, Throws::After, Throws::Never, 1, Ok, "done"},
      {true, false, Throws::After, Throws::Never, 1, Ok, nullptr, true},
      {false, true, Throws::Never, Throws::After, 1, Error, "refused"},
      // The answer never left: the block's failure takes its place.
      {true, false, Throws::Before, Throws::Never, 1, Error, kParametersIncorrect},
      {false, true, Throws::Never, Throws::Before, 0, Error, nullptr},
      // Nothing answered: the failure, when it can be sent at all, and the worker goes on.
      {false, false, Throws::Never, Throws::Never, 1, Error, kParametersIncorrect},
      {false, false, Throws::Never, Throws::After, 1, Error, kParametersIncorrect},
      {false, false, Throws::Never, Throws::Before, 0, Error, nullptr},
  };
  TestHost host;
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  int round = 0;
  for (const Case& test : cases) {
    const std::string callbackId = "block" + std::to_string(round++);
    const std::string what =
        callbackId + (test.answersNull ? ": a success without a message" : "") +
        ": success throws " + describe(test.success) + ", failure throws " + describe(test.failure);
    FailingDelivery delivery(host.plugin(), test.success, test.failure);
    bridge::DelegateRef delegate;
    delegate.set(&delivery);
    bridge::tvxHelperMethods::runInBackground(
        host.services(),
        [&] {
          if (test.answersSuccess)
            delegate.success(test.answersNull ? host::Value() : host::Value("done"), callbackId);
          if (test.answersFailure) delegate.failure(host::Value("refused"), callbackId);
          throw std::runtime_error("the block failed");
        },
        bridge::failureAnswer(host.services().logging(), delegate, "blockAction",
                              kParametersIncorrect, callbackId));
    host.settle();
    const std::vector<Answer> answers = host.answersFor(callbackId);
    ASSERT_EQ(answers.size(), test.answers) << what;
    if (test.answers == 0) continue;
    EXPECT_EQ(answers[0].status, test.status) << what;
    EXPECT_EQ(answers[0].message, test.message ? host::Value(test.message) : host::Value()) << what;
  }
  EXPECT_TRUE(logHolds(host, "blockAction ended by an exception"));
  // Every worker is still there to run the next blocks.
  std::atomic<int> ran{0};
  for (int block = 0; block <= standin::GlobalQueue::kThreadCount; ++block) {
    host.platform().globalQueue().async([&ran] { ++ran; });
  }
  host.settle();
  EXPECT_EQ(ran.load(), standin::GlobalQueue::kThreadCount + 1);
}

// The image store's reads, through a delivery that throws on every success before it hands it
// on and passes failures on: the page hears the block's failure, once.
TEST(BlockAnswers, AnImageReadWhoseAnswerNeverLeftAnswersItsFailure) {
  TestHost host;
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  const std::string id = host.storePicture(testPicture(6, 4));
  FailingDelivery delivery(host.plugin(), Throws::Before, Throws::Never);
  for (const char* action : {"qafGetImageSize", "qafGetImageToBase64", "qafGetImageAsBlob"}) {
    // The dispatcher sets the store's delegate as it forwards, so the workers are held until the
    // delivery that throws has taken its place: the block must find that one.
    std::promise<void> swapped;
    const std::shared_future<void> held = swapped.get_future().share();
    for (int worker = 0; worker < standin::GlobalQueue::kThreadCount; ++worker) {
      host.platform().globalQueue().async([held] { held.wait(); });
    }
    ASSERT_TRUE(host.call(action, "[\"" + id + "\"]", action));
    host.services().imageArray().setDelegate(&delivery);
    swapped.set_value();
    host.settle();
    const std::vector<Answer> answers = host.answersFor(action);
    ASSERT_EQ(answers.size(), 1u) << action;
    EXPECT_EQ(answers[0].status, host::ResultStatus::Error) << action;
    EXPECT_EQ(answers[0].message, host::Value(kParametersIncorrect)) << action;
    EXPECT_TRUE(logHolds(host, std::string(action) + " ended by an exception: the delivery failed"))
        << action;
  }
}

// A passport's machine-readable zone, as a chip reader's exception might quote it.
constexpr const char* kZone =
    "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10";

class ChipReaderThatQuotesTheZone : public kit::TVXNFCTagReader {
 public:
  void readTagWithParameters(std::shared_ptr<const kit::TVXNFCTagParameters>,
                             ReadHandler) override {
    throw std::runtime_error(kZone);
  }
  void verifyDocumentSecurityObject(std::vector<std::uint8_t>, const std::string&,
                                    VerifyHandler) override {
    throw std::runtime_error(kZone);
  }
};

class KitWithThatChipReader : public standin::Environment {
 public:
  std::shared_ptr<kit::TVXNFCTagReader> newNFCTagReader() override {
    return std::make_shared<ChipReaderThatQuotesTheZone>();
  }
};

TEST(ChipReading, AThrowingReaderLeavesTheActionInTheLogAndNothingOfTheChip) {
  TestHost host(std::make_unique<KitWithThatChipReader>());
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  ASSERT_TRUE(host.answer("qagNFCAddReadTagListener", "[]", "read").ok());
  ASSERT_TRUE(
      host.answer("qagNFCAddDocumentSecurityObjectVerificationListener", "[]", "verify").ok());
  struct Case {
    const char* action;
    const char* arguments;
  };
  const Case cases[] = {
      {"qagNFCReadTag", R"([{"idNumber": "L898902C3", "dateOfBirth": "740812"}])"},
      {"qagNFCVerifyDocumentSecurityObject", R"([{"iOSMasterListPath": "list.pem"}])"},
  };
  for (const Case& test : cases) {
    const Answer answer = host.answer(test.action, test.arguments, test.action);
    EXPECT_EQ(answer.status, host::ResultStatus::Error) << test.action;
    EXPECT_EQ(answer.message, host::Value(kParametersIncorrect)) << test.action;
    EXPECT_TRUE(logHolds(host, std::string(test.action) + " ended by an exception")) << test.action;
  }
  // Neither the zone nor the access data is written anywhere in the log.
  for (const char* piece : {"ERIKSSON", "L898902C3", "<<"}) {
    EXPECT_FALSE(logHolds(host, piece)) << piece;
  }
  // The listeners heard their registration alone.
  EXPECT_EQ(host.answersFor("read").size(), 1u);
  EXPECT_EQ(host.answersFor("verify").size(), 1u);
}

// Versions as the stand-in's cache and local provider order them: by dotted numbers of any
// length.
TEST(ProjectVersions, TheHighestIsFoundByItsDigitsHoweverLong) {
  struct Case {
    std::vector<std::string> versions;
    std::string highest;
  };
  const Case cases[] = {
      {{"18446744073709551616", "1"}, "18446744073709551616"},
      {{"9", "18446744073709551617"}, "18446744073709551617"},
      {{"0009", "10"}, "10"},
      {{"1.9", "1.10", "1.09.5"}, "1.10"},
      {{"2.5", "2.18446744073709551616", "1.99"}, "2.18446744073709551616"},
  };
  TestHost host;
  const std::string cache = host.documents() + "/cache";
  std::vector<std::string> projects;
  for (const Case& test : cases) {
    projects.push_back("P" + std::to_string(projects.size()));
    for (const std::string& version : test.versions)
      fs::create_directories(cache + "/" + projects.back() + "/" + version);
  }
  ASSERT_TRUE(host.answer("qagBundleCacheProvider", "[\"" + cache + "\"]").ok());
  ASSERT_TRUE(host.answer("qagLocalProjectProvider", "[\"" + cache + "\"]").ok());
  for (std::size_t at = 0; at < projects.size(); ++at) {
    const std::string project = R"([{"projectName": ")" + projects[at] + "\"}]";
    const std::string& highest = cases[at].highest;
    EXPECT_EQ(
        toJson(host.answer("qagBundleCacheProviderGetLatestVersionForProject", project).message),
        toJson(host::Value(host::Dictionary{{"latestVersion", highest}})));
    const std::string callbackId = "highest" + std::to_string(at);
    host.call("qagLocalProjectProviderGetHighestVersion", project, callbackId);
    host.settle();
    const std::vector<Answer> answers = host.answersFor(callbackId);
    ASSERT_EQ(answers.size(), 3u) << highest;
    EXPECT_EQ(toJson(answers[1].message),
              toJson(host::Value(
                  host::Dictionary{{"highestVersion", highest}, {"eventType", "eventRaised"}})));
  }
}

}  // namespace
}  // namespace webshell::testing

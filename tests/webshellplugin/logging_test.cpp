// The trace switch and the kit's versions.
#include <gtest/gtest.h>

#include "test_host.h"

namespace webshell::testing {
namespace {

// Checks that the trace reaches the system log only between switching on and switching off, and
// that the versions action answers its six keys. The trace case looks up a line by exact match,
// final newline included, so a change in the trace's layout fails it.
bool logged(TestHost& host, const std::string& line) {
  for (const std::string& written : host.platform().systemLog().lines()) {
    if (written == line) return true;
  }
  return false;
}

TEST(Logging, TracesOnlyWhileSwitchedOnAndNeverReadsAFormat) {
  TestHost host;
  const std::string imageID = host.storePicture(testPicture(4, 4));
  // The ID holds printf conversions; a trace that used its text as a format would not print them
  // unchanged.
  const std::string argument = R"([{"imageID": "%s%n", "generateOutputImage": false}])";
  host.answer("qagImageProcessorDoQuickAnalysis", argument);
  EXPECT_TRUE(host.platform().systemLog().lines().empty());
  // The first use of the channel switched the kit's four modules off.
  EXPECT_FALSE(host.kit().moduleLogging(kit::LoggingModule::ServerAndLogistics).enabled());

  const Answer enabled = host.answer("qamEnableLogging", "[]");
  EXPECT_TRUE(enabled.ok());
  EXPECT_TRUE(enabled.message.find("ErrorMsg"));
  EXPECT_TRUE(host.kit().moduleLogging(kit::LoggingModule::Engines).enabled());
  host.answer("qagImageProcessorDoQuickAnalysis", argument);
  // The keys appear in sorted order, not in the argument's, and false is written as 0.
  EXPECT_TRUE(logged(host, "Plugin ({generateOutputImage = 0; imageID = %s%n; })\n"));

  // Cleared before switching off, so the check below also covers the switching call itself.
  host.platform().systemLog().clear();
  EXPECT_TRUE(host.answer("qamDisableLogging").ok());
  host.answer("qagImageProcessorDoQuickAnalysis", argument);
  host.answer("qafGetImageFromBase64", "[\"" + pngBase64(testPicture(4, 4)) + "\"]");
  EXPECT_TRUE(host.platform().systemLog().lines().empty());
  EXPECT_FALSE(host.kit().moduleLogging(kit::LoggingModule::Utilities).enabled());
  (void)imageID;
}

TEST(Logging, AnswersTheSixVersions) {
  TestHost host;
  const Answer versions = host.answer("qamGetSDKVersions", "[null]");
  ASSERT_TRUE(versions.ok());
  EXPECT_EQ(versions.origin, Origin::AtOnce);
  const host::Dictionary& keys = *versions.message.asDictionary();
  // The count together with the names below rules out any further key.
  EXPECT_EQ(keys.size(), 6u);
  for (const char* key : {"Package", "EQPX", "Classifier", "Engine", "UIControl", "SDK"}) {
    EXPECT_TRUE(keys.count(key)) << key;
  }
}

}  // namespace
}  // namespace webshell::testing

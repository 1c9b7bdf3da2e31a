// App statistics through `exec`, over the stand-in kit's working recorder.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "test_conditions.h"
#include "test_host.h"

namespace webshell::testing {
namespace {

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class Statistics : public ::testing::Test {
 protected:
  void recordSession() {
    host.answer("qamAppStatsStartRecord");
    ASSERT_TRUE(host.answer("qamAppStatsBeginSession", R"([{"category": "capture"}])").ok());
    ASSERT_TRUE(
        host.answer("qamAppStatsLogSessionEvent", R"([{"type": "tap", "response": "it's"}])").ok());
    ASSERT_TRUE(host.answer("qamAppStatsEndSession", R"([{"success": "yes"}])").ok());
  }

  TestHost host;
};

TEST_F(Statistics, SetsOptionsUnderDocumentsOnly) {
  const Answer set = host.answer("qamAppStatsSetOptions",
                                 R"([{"filePath": "stats/s.db", "fileSizeThreshold": "500"}])");
  EXPECT_TRUE(set.ok());
  const Answer options = host.answer("qamAppStatsGetOptions");
  EXPECT_EQ(options.at("fileSizeThreshold"), host::Value(500));
  EXPECT_EQ(options.at("filePath"), host::Value(host.documents() + "/stats/s.db"));
  EXPECT_TRUE(std::filesystem::exists(host.documents() + "/stats/s.db"));
  EXPECT_EQ(host.answer("qamAppStatsSetOptions", R"([{"filePath": "../s.db"}])").message,
            host::Value(kParametersIncorrect));
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("filePath"),
            host::Value(host.documents() + "/stats/s.db"));
  EXPECT_TRUE(host.answer("qamAppStatsSetOptions", "[{}]").ok());
  EXPECT_EQ(host.answer("qamAppStatsIsRecording").message, host::Value(0));
  // Sessions while not recording are refused by the recorder.
  EXPECT_EQ(host.answer("qamAppStatsBeginSession", "[{}]").status, host::ResultStatus::Error);
}

TEST_F(Statistics, WritesWithProgressAndExportsInBothFormats) {
  host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.db", "deviceId": "dev"}])");
  host.answer("qamAppStatsAddAppStatsWriteFileListener", "[]", "W");
  recordSession();
  EXPECT_GT(*host.answer("qamAppStatsGetOptions").at("ramSize").asInteger(), 0);
  const Answer written = host.answer("qamAppStatsWriteToFile");
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.origin, Origin::GlobalQueue);
  const std::vector<Answer> progress = host.answersFor("W");
  ASSERT_GE(progress.size(), 3u);
  for (std::size_t i = 1; i + 1 < progress.size(); ++i)
    EXPECT_EQ(progress[i].at("status"), host::Value("WRITE_STATUS_WRITING"));
  EXPECT_EQ(progress.back().at("status"), host::Value("WRITE_STATUS_COMPLETE"));
  EXPECT_EQ(progress.back().at("percentComplete"), host::Value(100));
  EXPECT_EQ(progress.back().origin, Origin::GlobalQueue);
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("ramSize"), host::Value(0));

  EXPECT_TRUE(
      host.answer("qamAppStatsExport", R"([{"filePath": "out/rows", "format": "sql"}])").ok());
  const std::string rows = fileText(host.documents() + "/out/rows");
  EXPECT_EQ(rows.rfind("sequence,device,kind,session,first,second\n", 0), 0u);
  EXPECT_NE(rows.find(",dev,SessionEvent,"), std::string::npos);
  EXPECT_TRUE(
      host.answer("qamAppStatsExport", R"([{"filePath": "out/s.sql", "format": "SQL"}])").ok());
  const std::string sql = fileText(host.documents() + "/out/s.sql");
  EXPECT_EQ(sql.rfind("CREATE TABLE", 0), 0u);
  EXPECT_NE(sql.find("'tap', 'it''s');"), std::string::npos);
  EXPECT_EQ(host.answer("qamAppStatsExport", R"([{"filePath": "x"}])").message,
            host::Value(kParametersIncorrect));
  EXPECT_EQ(host.answer("qamAppStatsExport", R"([{"filePath": "../x", "format": "SQL"}])").message,
            host::Value(kParametersIncorrect));
  EXPECT_TRUE(host.answer("qamAppStatsPurge").ok());
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("fileSize"), host::Value(0));
}

TEST_F(Statistics, TellsTheThresholdListenerWhenMemoryOutgrowsItsThreshold) {
  host.answer("qamAppStatsSetOptions", R"([{"ramSizeThreshold": 10}])");
  // Without a listener nothing is sent.
  recordSession();
  host.answer("qamAppStatsAddAppThresholdListener", "[]", "T");
  host.answer("qamAppStatsLogSessionEvent", R"([{"type": "more"}])");
  const std::vector<Answer> events = host.answersFor("T");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].at("status"), host::Value("THRESH_TYPE_RAM"));
  EXPECT_EQ(events[1].at("eventType"), host::Value("eventRaised"));
  EXPECT_EQ(events[1].at("size"), host.answer("qamAppStatsGetOptions").at("ramSize"));
  EXPECT_EQ(host.answer("qamAppStatsRemoveAppStatsThresholdListener", "[]", "R").message,
            fromJson(R"({"eventType": "eventUnregistered"})"));
  // A write without a store file fails, and so does its progress event.
  host.answer("qamAppStatsAddAppStatsWriteFileListener", "[]", "W");
  EXPECT_EQ(host.answer("qamAppStatsWriteToFile").status, host::ResultStatus::Error);
  EXPECT_EQ(host.answersFor("W").back().status, host::ResultStatus::Error);
  EXPECT_EQ(host.answersFor("W").back().at("status"), host::Value("WRITE_STATUS_FAILED"));
}

// The store's file gone, its path still names the store: an export there would make a file that
// the next write then appends rows to, after the export's header.
TEST_F(Statistics, AnExportOntoTheStoresPathIsRefusedWhenItsFileIsGone) {
  const std::string store = host.documents() + "/s.csv";
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.csv"}])").ok());
  std::filesystem::remove(store);
  for (const char* target : {"s.csv", "x/../s.csv"}) {
    EXPECT_EQ(host.answer("qamAppStatsExport",
                          R"([{"filePath": ")" + std::string(target) + R"(", "format": "CSV"}])")
                  .message,
              host::Value(kParametersIncorrect))
        << target;
  }
  EXPECT_FALSE(std::filesystem::exists(store));
  EXPECT_FALSE(std::filesystem::exists(host.documents() + "/x"));
}

TEST_F(Statistics, AFailedExportKeepsTheFileItWasToReplace) {
  host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.csv"}])");
  recordSession();
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
  {
    // Enough rows that the export goes out in several pieces.
    std::ofstream store(host.documents() + "/s.csv", std::ios::app | std::ios::binary);
    for (int i = 0; i < 4000; ++i) store << i + 4 << ",dev,SessionEvent,key,tap,row " << i << '\n';
  }
  const std::string folder = host.documents() + "/out", target = folder + "/e.csv";
  std::filesystem::create_directory(folder);
  const std::string earlier(500, 'e');
  std::ofstream(target, std::ios::binary) << earlier;
  const std::string exportTo = R"([{"filePath": "out/e.csv", "format": "CSV"}])";
  {
    const FileSizeLimit full(16);
    const Answer failed = host.answer("qamAppStatsExport", exportTo);
    EXPECT_EQ(failed.status, host::ResultStatus::Error);
    EXPECT_TRUE(failed.message.asDictionary());
  }
  EXPECT_EQ(fileText(target), earlier);
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"e.csv"});
  // Once the file system takes it, the export replaces the file whole.
  ASSERT_TRUE(host.answer("qamAppStatsExport", exportTo).ok());
  EXPECT_EQ(fileText(target),
            "sequence,device,kind,session,first,second\n" + fileText(host.documents() + "/s.csv"));
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"e.csv"});
}

// A write that the file system cuts short leaves the store as it was and keeps its rows for the
// next write, which adds each of them once.
TEST_F(Statistics, AWriteCutShortLeavesTheStoreAsItWasAndTheNextAddsEachRowOnce) {
  host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.csv", "deviceId": "dev"}])");
  host.answer("qamAppStatsStartRecord");
  const auto logRows = [&](int count) {
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(
          host.answer("qamAppStatsLogSessionEvent", R"([{"type": "tap", "response": "r"}])").ok());
  };
  logRows(50);
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
  const std::string store = host.documents() + "/s.csv", before = fileText(store);
  logRows(150);
  const host::Value inMemory = host.answer("qamAppStatsGetOptions").at("ramSize");
  host.answer("qamAppStatsAddAppStatsWriteFileListener", "[]", "W");
  {
    // Room for part of the new rows, and for a line torn half way.
    const FileSizeLimit full(before.size() + 1000 + 13);
    const Answer failed = host.answer("qamAppStatsWriteToFile");
    EXPECT_EQ(failed.status, host::ResultStatus::Error);
    EXPECT_TRUE(failed.message.asDictionary());
  }
  EXPECT_EQ(host.answersFor("W").back().at("status"), host::Value("WRITE_STATUS_FAILED"));
  EXPECT_EQ(fileText(store), before);
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("ramSize"), inMemory);
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
  std::string rows;
  for (int sequence = 1; sequence <= 200; ++sequence)
    rows += std::to_string(sequence) + ",dev,SessionEvent,,tap,r\n";
  EXPECT_EQ(fileText(store), rows);
}

}  // namespace
}  // namespace webshell::testing

// The loggers and the dumper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/logging.h"
#include "jnx/utilities/io.h"
#include "tests/support/temp_folder.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;

// Writes through the file logger and the dump functions into a temporary folder, then reads the
// bytes back and compares them exactly. Paths start as UTF-8 and are widened for the code under
// test. The dump test sets the global dumpDirectory and clears it again before it ends.
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, so a missing file shows up as a failed
  // comparison.
  return {std::istreambuf_iterator<char>(file), {}};
}

std::wstring wide(const std::string& utf8Path) {
  return tavex::jnx::utilities::Io::fromUTF8(utf8Path);
}

TEST(LoggingTest, FileLinesGoToTheUtf8PathWithTheirTime) {
  const test_support::TempFolder folder;
  const std::filesystem::path named = folder.file("\xC4\xAFx");  // "įx"
  std::filesystem::create_directory(named);
  logging::FileLogger logger(wide((named / "log.txt").string()));
  logger.log(L"SyncTextRecognizer::initialize");
  logger.log(L"\u00e9");
  const std::string lines = contentOf(named / "log.txt");
  // The second line's `.{26}` spans a timestamp: 10 characters of date, a space, 8 of time, a dot
  // and 6 digits.
  EXPECT_TRUE(
      std::regex_match(lines, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}:  "
                                         "SyncTextRecognizer::initialize\n"
                                         ".{26}:  \xC3\xA9\n")))
      << lines;
  // Nothing leaks to the folder that the low bytes would name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // The parent folder does not exist: the line is dropped without an exception and the folder is
  // not created.
  logging::FileLogger missing(wide(folder.file("none/log.txt")));
  missing.log(L"lost");
  EXPECT_FALSE(std::filesystem::exists(folder.file("none")));
}

TEST(LoggingTest, DumpsReplaceTheirFilesAndNeedAFolder) {
  const test_support::TempFolder folder;
  dumpDirectory = wide(folder.path());
  writeDump(L"a.txt", "first", 5);
  // Shorter than the first dump on purpose: writing over it without truncation would leave
  // "2ndst".
  writeDump(L"a.txt", "2nd", 3);
  EXPECT_EQ(contentOf(folder.file("a.txt")), "2nd");
  EXPECT_TRUE(dumpsWanted(true));
  EXPECT_FALSE(dumpsWanted(false));
  dumpDirectory.clear();
  EXPECT_FALSE(dumpsWanted(true));
}

}  // namespace
}  // namespace field_harvest_test

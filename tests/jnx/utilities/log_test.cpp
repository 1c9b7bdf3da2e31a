/*
 * Checks that log text is held back until a newline ends the line, then written once to standard
 * error behind its prefix.
 */
#include "jnx/utilities/log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavex::jnx::base::android {
namespace {

TEST(Log, WritesEachFinishedLineOnceAndDropsTheRest) {
  setenv("DOCSIGHT_LOG", "1", 1);
  testing::internal::CaptureStderr();
  {
    // The inner scope destroys the log before the capture ends, so a line written again on
    // destruction would show.
    Log log;
    log << "Java_x not implemented yet" << '.' << 1.5 << "\n"
        << "second " << 2;
    log << "\n";
    Log() << "unfinished";
  }
  const std::string written = testing::internal::GetCapturedStderr();
  unsetenv("DOCSIGHT_LOG");
  EXPECT_EQ(written, "D/Tavex: Java_x not implemented yet.1.5\nD/Tavex: second 2\n");
}

}  // namespace
}  // namespace tavex::jnx::base::android

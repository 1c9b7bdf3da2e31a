/*
 * Checks helpers for native code: bytes as hexadecimal text, log dumps of strings and a clock in
 * milliseconds. The dump tests turn logging on through the environment and capture standard error
 * to compare whole lines.
 */
#include "natives/support/jni_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

TEST(JniBase, HexDigitsReadAsTheNumberInMemory) {
  const std::uint8_t bytes[] = {0x12, 0x34};
  // Bytes are written last to first, so 12 34 in memory reads as the little-endian number 0x3412.
  EXPECT_EQ(toHex(bytes, 2), "3412");
  EXPECT_EQ(toHex(bytes + 1, 0), "");
  // A small value keeps its leading zero, and the digits are lower case.
  const std::uint8_t line_feed = 0x0A;
  EXPECT_EQ(toHex(&line_feed, 1), "0a");
}

TEST(JniBase, DumpsLogEachUnitInHexadecimal) {
  setenv("DOCSIGHT_LOG", "1", 1);
  testing::internal::CaptureStderr();
  logString(nullptr, "AB");
  logWstring(nullptr, L"");
  // A unit is one wchar_t, four bytes wide here, so this character is dumped as a single unit of
  // eight digits.
  logWstring(nullptr, L"\U0001F600");
  logStringNormal(nullptr, "A B");
  const std::string written = testing::internal::GetCapturedStderr();
  unsetenv("DOCSIGHT_LOG");
  EXPECT_EQ(written,
            "D/Tavex: string of length 2: < 41 42>\n"
            "D/Tavex: wstring of length 0: <>\n"
            "D/Tavex: wstring of length 1: < 0001f600>\n"
            "D/Tavex: String of length 3: <<A B>>\n");
}

TEST(JniBase, TellsTheWallClockInMilliseconds) {
  const double clock =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // Both clocks must share the epoch and the unit. One second of tolerance covers the time between
  // the two readings.
  EXPECT_LT(std::abs(now_ms() - clock), 1000.0);
}

}  // namespace

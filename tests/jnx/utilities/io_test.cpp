/*
 * Checks the text and file helpers: UTF-8 to wide strings and back, Base64, a byte scrambler,
 * number formatting, whole-file reading and tests on names. The UTF-8 and Base64 tables are run in
 * both directions, so one row pins the writer and the reader together. Bad input gives replacement
 * characters, a shortened result or an exception, depending on the helper.
 */
#include "jnx/utilities/io.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace tavex::jnx::utilities {
namespace {

using namespace std::string_literals;

TEST(Utf8, EveryLengthConvertsBothWays) {
  // The values sit at the edges of the lengths: 0x7F is the last to fit one byte, 0x80 the first
  // to need two, 0x800 three. A lone surrogate and values beyond Unicode are converted as well.
  const std::pair<wchar_t, std::string> cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
  };
  for (const auto& [character, bytes] : cases) {
    EXPECT_EQ(Io::toUTF8({character}), bytes);
    EXPECT_EQ(Io::fromUTF8(bytes), std::wstring{character});
  }
  // The largest value takes six bytes, a zero is kept, and -23 comes out as the single byte 256 -
  // 23 = 0xE9.
  EXPECT_EQ(Io::toUTF8({0x7FFFFFFF, 0, static_cast<wchar_t>(-23)}),
            "\xFD\xBF\xBF\xBF\xBF\xBF\0\xE9"s);
}

TEST(Utf8, BadBytesAreReplacedOneByOne) {
  // E9 announces three bytes, but Z cannot continue it. E9 and 80 each become U+0080, and reading
  // goes on at Z.
  EXPECT_EQ(Io::fromUTF8("\xE9\x80Z"), L"\x80\x80Z");
  // Six-byte sequences are written by toUTF8 but not read back, so each byte is replaced.
  EXPECT_EQ(Io::fromUTF8("\xFC\x84\x80\x80\x80\x80"), std::wstring(6, 0x80));
  EXPECT_EQ(Io::fromUTF8("\xF0\x9F"), L"\x80\x80");
  // An overlong zero is decoded to a zero character, whereas a plain zero byte ends the text.
  EXPECT_EQ(Io::fromUTF8("\xC0\x80"), std::wstring(1, 0));
  EXPECT_EQ(Io::fromUTF8("a\0b"s), L"a");
}

TEST(Base64, PadsAndBreaksLinesAfter75Characters) {
  const std::string line = std::string(75, 'A') + '\n';
  // 57 zero bytes give 76 letters, so the last one moves to a new line. With 56 bytes the 76th
  // character is padding, which starts no line. 225 bytes fill four lines, with a break after the
  // last as well.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"\xFB\xFF\xFE", "+//+"},
      {std::string(56, 0), std::string(75, 'A') + "="},
      {std::string(57, 0), line + "A"},
      {std::string(225, 0), line + line + line + line},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Io::base64_encode(bytes.data(), bytes.size()), text);
    EXPECT_EQ(Io::base64_decode(text.data(), text.size()), bytes);
  }
}

TEST(Base64, DecodingStopsAtAForeignCharacter) {
  // A line feed is skipped, but a carriage return or padding ends the decoding. A single digit
  // holds too few bits for a byte.
  for (const auto& [text, bytes] :
       {std::pair{"Zm9v\nYmFy"s, "foobar"}, {"Zm9v\r\nYmFy", "foo"}, {"Zg=Zm9v", "f"}, {"Z", ""}}) {
    // Old content must go, even when the result is empty.
    std::vector<char> decoded = {'x'};
    Io::base64_decode(text.data(), text.size(), decoded);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
  }
}

TEST(Scrambler, HidesAndRestoresEveryByte) {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  EXPECT_NE(Io::encrypt(bytes), Io::base64_encode(bytes.data(), bytes.size()));
  EXPECT_EQ(Io::decrypt(Io::encrypt(bytes)), bytes);
  EXPECT_EQ(Io::encrypt(""), "");
}

TEST(NumberTexts, AreBoundedAndCutOnlyZeros) {
  EXPECT_EQ(Io::format(0.5f, L"é%.2f"), L"é0.50");
  // The full text would have 2002 characters, so it is cut to 1023.
  EXPECT_EQ(Io::format(1.0, "%.2000f").size(), 1023u);
  EXPECT_EQ(Io::format(1.25, -1, 9), L"1.250000000");
  // Five decimals are printed and cut back to three because only zeros are lost. Cutting to one
  // would lose the 5 of 1.25, so the next text stays whole. A value of zero keeps its decimals
  // too.
  EXPECT_EQ(Io::format(1.25, 5, 3), L"1.250");
  EXPECT_EQ(Io::format(1.25, 5, 1), L"1.25000");
  EXPECT_EQ(Io::format(30.0, 2, 0), L"30");
  EXPECT_EQ(Io::format(0.0, 2, 0), L"0.00");
}

TEST(Files, AreReadWholeUnderTheirUtf8Names) {
  const test_support::TempFolder folder;
  const std::string bytes = "a\0\r\n"s + std::string(40000, 'b');
  EXPECT_EQ(Io::readWholeTextFile(Io::fromUTF8(folder.write("į", bytes))), bytes);
  EXPECT_EQ(Io::readWholeTextFile(folder.write("empty", "")), "");
  EXPECT_THROW(Io::readWholeTextFile(folder.file("missing")), std::runtime_error);
  // A directory is refused like a missing file.
  EXPECT_THROW(Io::readWholeTextFile(folder.path()), std::runtime_error);
}

TEST(Names, DirectoriesAndIdentifiers) {
  EXPECT_EQ(Io::getLastDirectoryName(L"/a/b/c.txt"), L"b");
  EXPECT_EQ(Io::getLastDirectoryName(L"c:\\dir\\file"), L"dir");
  EXPECT_EQ(Io::getLastDirectoryName(L"dir/"), L"dir");
  // The result is the part between the last two separators, which is empty directly below the
  // root. Without a separator there is no such part, and the call throws.
  EXPECT_EQ(Io::getLastDirectoryName(L"/file"), L"");
  EXPECT_THROW(Io::getLastDirectoryName(L"file"), std::out_of_range);

  EXPECT_TRUE(Io::isAlnumOrUnderscore("aZ_1"));
  for (const char* text : {"", "a-1", "\xE9"}) EXPECT_FALSE(Io::isAlnumOrUnderscore(text));
}

}  // namespace
}  // namespace tavex::jnx::utilities

/*
 * Checks reading a zip archive entry by entry, by name and through copied readers. The fixture
 * writes three entries to a temporary folder and opens the archive before each test: a nested
 * name, an empty entry and one of 200003 bytes. An entry is reached by a move, then opened, read
 * into a stream and closed.
 */
#include "jnx/compression/zlib_uncompressor.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_archive.h"

namespace tavex::jnx::compression::native {
namespace {

class ZipReader : public testing::Test {
 protected:
  void SetUp() override {
    test_support::write_zip(path, entries, 1);
    ASSERT_TRUE(reader.open(path));
  }

  const test_support::ZipEntries entries = {
      {"words/a.txt", "alpha"}, {"empty", ""}, {"Large", std::string(200000, 'x') + "end"}};
  const test_support::TempFolder folder;
  // Uses folder, so it must be declared after it. The reader comes last and is therefore destroyed
  // before the folder that holds its archive.
  const std::string path = folder.file("x.zip");
  ZLibUncompressor reader;
};

TEST_F(ZipReader, WalksEveryEntryAndThenStillFindsOneByName) {
  bool more = reader.moveToFirstFile();
  for (const auto& [name, bytes] : entries) {
    ASSERT_TRUE(more);
    EXPECT_EQ(reader.getCurrentFileName(), name);
    EXPECT_EQ(reader.getCurrentUncompressedSize(), bytes.size());
    std::ostringstream out;
    EXPECT_TRUE(reader.openCurrentFile() && reader.readCurrentFileTo(out) &&
                reader.closeCurrentFile());
    EXPECT_EQ(out.str(), bytes);
    more = reader.moveToNextFile();
  }
  EXPECT_FALSE(more);
  // Running past the last entry leaves no current one, so the size reads 0, yet the archive stays
  // open for a search by name.
  EXPECT_EQ(reader.getCurrentUncompressedSize(), 0u);
  EXPECT_TRUE(reader.moveToFile("Large"));
  // Names are matched with their case, and a failed search drops the entry found just before, so
  // there is nothing to open.
  EXPECT_FALSE(reader.moveToFile("large"));
  EXPECT_FALSE(reader.openCurrentFile());
}

TEST_F(ZipReader, ReportsAStreamThatRefusesTheBytes) {
  // Writes to this device fail for lack of space. Five bytes may sit in the stream's buffer, so
  // the failure shows only once they are flushed.
  std::ofstream full("/dev/full");
  ASSERT_TRUE(reader.moveToFirstFile() && reader.openCurrentFile());
  EXPECT_FALSE(reader.readCurrentFileTo(full));
}

TEST_F(ZipReader, CopiesShareTheArchiveAndAClosedOneAnswersFalse) {
  ZLibUncompressor copy = reader;
  // A failed open detaches this reader from its old archive, while the copy keeps that archive
  // open.
  EXPECT_FALSE(reader.open(folder.file("missing.zip")));
  EXPECT_FALSE(reader.moveToFirstFile());
  EXPECT_TRUE(copy.moveToFirstFile());
  EXPECT_TRUE(copy.close());
  EXPECT_FALSE(copy.close());
  EXPECT_EQ(copy.getCurrentFileName(), "");
}

}  // namespace
}  // namespace tavex::jnx::compression::native

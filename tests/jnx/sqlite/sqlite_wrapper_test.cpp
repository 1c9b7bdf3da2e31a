/*
 * Checks the database wrapper: a query is started, Read steps through its rows, and the getters
 * take values from the current row by a column number counted from 0. Failures of statements come
 * back as SQLite status codes, while a failed open throws. The locking test needs a file, since a
 * plain in-memory database belongs to one connection.
 */
#include "jnx/sqlite/sqlite_wrapper.h"

#include <gmock/gmock.h>

#include "tests/support/temp_folder.h"

namespace tavex::jnx::sqlite::native {
namespace {

TEST(SQLiteWrapper, ReadsRowsOfEveryType) {
  SQLiteWrapper db;
  db.Open(":memory:");
  ASSERT_EQ(db.Query("values (7, 0.5, 'é😀', null, '')"), SQLITE_OK);
  ASSERT_TRUE(db.Read());
  EXPECT_EQ(db.GetInt(0), 7);
  EXPECT_EQ(db.GetDouble(1), 0.5);
  EXPECT_EQ(db.GetString(2), "é😀");
  // Wide strings hold UTF-16 units: U+1F600 becomes the pair D83D DE00, while U+00E9 stays one
  // unit.
  EXPECT_EQ(db.GetWString(2), (std::wstring{0xE9, 0xD83D, 0xDE00}));
  // Null reads as an empty string, so only this call tells it from the real empty text in column
  // 4.
  EXPECT_TRUE(db.IsDBNull(3));
  EXPECT_EQ(db.GetString(3), "");
  EXPECT_EQ(db.GetWString(3), L"");
  EXPECT_FALSE(db.IsDBNull(4));
  EXPECT_FALSE(db.Read());
}

TEST(SQLiteWrapper, NamesCannotChangeAStatement) {
  SQLiteWrapper db;
  db.Open(":memory:");
  // Pasted raw into a quoted condition, the part after the single quote would be true for every
  // row, and the table "first" would count as a match.
  const std::string name = "t\"(a); --' or '1'='1";
  // Only the first statement of the text runs, so the second table is not created.
  EXPECT_EQ(db.Execute("create table first(a); create table second(a)"), SQLITE_DONE);
  EXPECT_FALSE(db.DoesTableExist("second"));
  EXPECT_FALSE(db.DoesTableExist(name));
  EXPECT_EQ(db.Execute("create table " + SQLiteWrapper::QuoteIdentifier(name) + "(b)"),
            SQLITE_DONE);
  EXPECT_TRUE(db.DoesTableExist(name));
}

TEST(SQLiteWrapper, ATransactionKeepsOthersOutUntilItEnds) {
  const test_support::TempFolder folder;
  SQLiteWrapper writer, reader;
  writer.Open(folder.file("x.db"));
  reader.Open(folder.file("x.db"));
  writer.BeginTransaction();
  writer.Execute("create table t(a)");
  // The reader must be turned away by the lock, not told that the table is missing.
  EXPECT_EQ(reader.Query("select * from t"), SQLITE_BUSY);
  writer.EndTransaction();
  EXPECT_TRUE(reader.DoesTableExist("t"));
}

TEST(SQLiteWrapper, FailuresLeaveItUsable) {
  SQLiteWrapper db;
  EXPECT_EQ(db.Execute("select 1"), SQLITE_MISUSE);
  EXPECT_THAT([&] { db.Open("/no/such/folder/x.db"); },
              testing::ThrowsMessage<std::runtime_error>(
                  "Cannot open database: unable to open database file"));
  EXPECT_EQ(db.Close(), SQLITE_OK);
  EXPECT_TRUE(db.Open(":memory:"));
  // A syntax error is reported with the same status as a call without an open database.
  EXPECT_EQ(db.Execute("nonsense"), SQLITE_MISUSE);
}

}  // namespace
}  // namespace tavex::jnx::sqlite::native

// One SQLite connection with one prepared statement at a time, for one thread at a time.
//
// To read: Query, bind any parameters through Stmt(), then Read until it returns false. Values
// from outside are always bound, and names from outside go through QuoteIdentifier.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace tavex::jnx::sqlite::native {

class SQLiteWrapper {
 public:
  // Closes what was open, then opens or creates the file. The only operation that throws:
  // std::runtime_error, "Cannot open database: " and SQLite's message.
  bool Open(const std::string& path);
  // Returns SQLite's result.
  int Close();

  sqlite3* Db() const { return m_db.get(); }
  sqlite3_stmt* Stmt() const { return m_stmt.get(); }

  // An exclusive transaction. Failures are not reported.
  void BeginTransaction();
  void EndTransaction();

  // Makes the first statement of `sql` the current one and steps it once. Returns SQLITE_DONE or
  // SQLITE_ROW on success, and SQLITE_MISUSE for a text that cannot be prepared.
  int Execute(const std::string& sql);
  // The same without the step. Returns SQLITE_OK on success.
  int Query(const std::string& sql);
  // Steps to the next row; false at the end and on an error.
  bool Read();

  // Columns of the current row, counted from 0. The text of a NULL is empty.
  bool IsDBNull(int column) const;
  int GetInt(int column) const;
  double GetDouble(int column) const;
  std::string GetString(int column) const;
  // One wide character for each UTF-16 unit.
  std::wstring GetWString(int column) const;

  // Replaces the current statement.
  bool DoesTableExist(const std::string& name);

  // The name of a table or column in the form in which it is safe inside a statement.
  static std::string QuoteIdentifier(const std::string& name);

 private:
  struct Release {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };

  std::unique_ptr<sqlite3, Release> m_db;
  std::unique_ptr<sqlite3_stmt, Release> m_stmt;
};

}  // namespace tavex::jnx::sqlite::native

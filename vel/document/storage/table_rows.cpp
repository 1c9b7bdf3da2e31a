// Keyed rows of SQLite tables, replaced inside a savepoint.

#include "vel/document/storage/table_rows.h"

#include <stdexcept>

namespace tavex::vel::document {

void TableRows::fail() const {
  throw std::runtime_error(store_ + ": " + sqlite3_errmsg(database_.Db()));
}

bool TableRows::run(const std::string& sql, const Row& row) {
  if (database_.Db() == nullptr) throw std::runtime_error(store_ + ": no database is open");
  if (database_.Query(sql) != SQLITE_OK) fail();
  sqlite3_stmt* statement = database_.Stmt();
  const int parameters = sqlite3_bind_parameter_count(statement);
  if (parameters >= 1) sqlite3_bind_int64(statement, 1, static_cast<std::int64_t>(row.id));
  if (parameters >= 2) sqlite3_bind_int64(statement, 2, row.number);
  // Images are bound as text too, as the existing tables have them; the length keeps zero bytes.
  if (parameters >= 3 && sqlite3_bind_text64(statement, 3, row.data.data(), row.data.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    fail();
  }
  const int result = sqlite3_step(statement);
  if (result != SQLITE_ROW && result != SQLITE_DONE) fail();
  return result == SQLITE_ROW;
}

Savepoint::Savepoint(TableRows& rows) : rows_(rows) {
  sqlite3* db = rows.database().Db();
  outermost_ = db != nullptr && sqlite3_get_autocommit(db) != 0;
  rows.run("savepoint table_rows");
}

Savepoint::~Savepoint() {
  if (released_) return;
  // Releasing the outermost savepoint would be a commit, which a reader elsewhere can block.
  sqlite3_exec(rows_.database().Db(),
               outermost_ ? "rollback" : "rollback to table_rows; release table_rows", nullptr,
               nullptr, nullptr);
}

void Savepoint::release() {
  rows_.run("release table_rows");
  released_ = true;
}

void TableRows::replaceRow(const std::string& name, const TableLayout& layout, const Row& row) {
  const std::string table = Database::QuoteIdentifier(name);
  Savepoint savepoint(*this);
  run("create table if not exists " + table + " (" + layout.columns + ")");
  run("delete from " + table + " where " + layout.key_condition, row);
  run("insert into " + table + " values (" + layout.values + ")", row);
  savepoint.release();
}

std::optional<std::string> TableRows::loadData(const std::string& name, const TableLayout& layout,
                                               const Row& key) {
  const std::string table = Database::QuoteIdentifier(name);
  const bool table_exists = run("pragma table_info(" + table + ")");
  if (!table_exists ||
      !run("select " + layout.data_column + " from " + table + " where " + layout.key_condition,
           key)) {
    return std::nullopt;
  }
  sqlite3_stmt* statement = database_.Stmt();
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  std::string data(bytes, bytes + sqlite3_column_bytes(statement, 0));
  sqlite3_reset(statement);  // A statement left on its row would keep writers out of the file.
  return data;
}

}  // namespace tavex::vel::document

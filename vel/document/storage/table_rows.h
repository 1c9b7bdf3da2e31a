// Tables of an SQLite database that keep one piece of data under a key, replaced all or nothing.
//
// Every statement takes the key and the data as its parameters ?1, ?2 and ?3, as far as it
// needs them. Failures throw std::runtime_error with the store's name, ": " and SQLite's message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jnx/sqlite/sqlite_wrapper.h"

namespace tavex::vel::document {

struct TableLayout {
  std::string columns;  // for "create table", such as "id integer, model text"
  std::string data_column;
  std::string key_condition;  // such as "id = ?1"
  std::string values = "?1, ?2, ?3";
};

struct Row {
  std::uint64_t id;
  std::int64_t number = 0;
  std::string_view data = "";
};

class TableRows {
 public:
  using Database = jnx::sqlite::native::SQLiteWrapper;

  // `store` names the store in error texts, such as "Document store".
  TableRows(Database& database, std::string store)
      : database_(database), store_(std::move(store)) {}

  // Creates the table if need be and replaces the row of the key. On a failure the table is as
  // it was before.
  void replaceRow(const std::string& table, const TableLayout& layout, const Row& row);
  // The data of the key's row, or nothing without a table or a row.
  std::optional<std::string> loadData(const std::string& table, const TableLayout& layout,
                                      const Row& key);

  // Runs `sql` up to its first result row and tells whether there is one.
  bool run(const std::string& sql, const Row& row = {0});
  [[noreturn]] void fail() const;

  Database& database() const { return database_; }
  const std::string& store() const { return store_; }

 private:
  Database& database_;
  std::string store_;
};

// Undoes all changes made during its life unless it is released. Nests in a caller's transaction.
class Savepoint {
 public:
  explicit Savepoint(TableRows& rows);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();

  void release();

 private:
  TableRows& rows_;
  bool outermost_ = false;
  bool released_ = false;
};

}  // namespace tavex::vel::document

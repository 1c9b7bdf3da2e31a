// Keeps documents and page images in tables of an SQLite database.

#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/document/storage/serializer.h"

namespace tavex::vel::document {
namespace {

using Database = Serializer::Database;

// Both kinds of table have an id, a second number and the data. Every statement takes these as
// its parameters ?1, ?2 and ?3, as far as it needs them.
struct TableLayout {
  std::string columns;
  std::string data_column;
  std::string key_condition;
};

struct Row {
  std::uint64_t id;
  std::int64_t number = 0;
  std::string_view data = "";
};

TableLayout documentLayout() {
  const std::string id = Serializer::getDbDocumentIdColumnName();
  const std::string info = Serializer::getDbDocumentInfoColumnName();
  const std::string data = Serializer::getDbDocumentDataColumnName();
  return {id + " integer, " + info + " integer, " + data + " text", data, id + " = ?1"};
}

TableLayout pageImageLayout() {
  return {"id integer, pageIndex integer, image blob", "image", "id = ?1 and pageIndex = ?2"};
}

[[noreturn]] void fail(Database& database) {
  throw std::runtime_error(std::string("Document store: ") + sqlite3_errmsg(database.Db()));
}

// Runs `sql` up to its first result row and tells whether there is one.
bool run(Database& database, const std::string& sql, const Row& row = {}) {
  if (database.Db() == nullptr) throw std::runtime_error("Document store: no database is open");
  if (database.Query(sql) != SQLITE_OK) fail(database);
  sqlite3_stmt* statement = database.Stmt();
  const int parameters = sqlite3_bind_parameter_count(statement);
  if (parameters >= 1) sqlite3_bind_int64(statement, 1, static_cast<std::int64_t>(row.id));
  if (parameters >= 2) sqlite3_bind_int64(statement, 2, row.number);
  // Images are bound as text too, as the existing tables have them; the length keeps zero bytes.
  if (parameters >= 3 && sqlite3_bind_text64(statement, 3, row.data.data(), row.data.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    fail(database);
  }
  const int result = sqlite3_step(statement);
  if (result != SQLITE_ROW && result != SQLITE_DONE) fail(database);
  return result == SQLITE_ROW;
}

// Undoes all changes made during its life unless it is released. Nests in a caller's transaction.
class Savepoint {
 public:
  explicit Savepoint(Database& database) : database_(database) {
    outermost_ = database.Db() != nullptr && sqlite3_get_autocommit(database.Db()) != 0;
    run(database, "savepoint document_store");
  }
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  ~Savepoint() {
    if (released_) return;
    // Releasing the outermost savepoint would be a commit, which a reader elsewhere can block.
    sqlite3_exec(database_.Db(),
                 outermost_ ? "rollback" : "rollback to document_store; release document_store",
                 nullptr, nullptr, nullptr);
  }

  void release() {
    run(database_, "release document_store");
    released_ = true;
  }

 private:
  Database& database_;
  bool outermost_ = false;
  bool released_ = false;
};

void replaceRow(Database& database, const std::string& name, const TableLayout& layout,
                const Row& row) {
  const std::string table = Database::QuoteIdentifier(name);
  Savepoint savepoint(database);
  run(database, "create table if not exists " + table + " (" + layout.columns + ")");
  run(database, "delete from " + table + " where " + layout.key_condition, row);
  run(database, "insert into " + table + " values (?1, ?2, ?3)", row);
  savepoint.release();
}

std::optional<std::string> loadData(Database& database, const std::string& name,
                                    const TableLayout& layout, const Row& key) {
  const std::string table = Database::QuoteIdentifier(name);
  const bool table_exists = run(database, "pragma table_info(" + table + ")");
  if (!table_exists ||
      !run(database,
           "select " + layout.data_column + " from " + table + " where " + layout.key_condition,
           key)) {
    return std::nullopt;
  }
  sqlite3_stmt* statement = database.Stmt();
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  std::string data(bytes, bytes + sqlite3_column_bytes(statement, 0));
  sqlite3_reset(statement);  // A statement left on its row would keep writers out of the file.
  return data;
}

}  // namespace

void Serializer::serialize(const Document& document, bool valid_fields_only, Database& database,
                           const std::string& table, std::uint64_t id, int info) {
  std::ostringstream xml;
  xml.exceptions(std::ios::badbit);
  serialize(document, valid_fields_only, xml);
  replaceRow(database, table, documentLayout(), {id, info, xml.str()});
}

Document Serializer::deserialize(Database& database, const std::string& table, std::uint64_t id) {
  std::optional<std::string> xml = loadData(database, table, documentLayout(), {id});
  if (!xml) {
    throw std::runtime_error("Document store: no document with id " + std::to_string(id) +
                             " in table " + table);
  }
  return deserialize(xml->data());
}

void Serializer::serializePageImage(std::istream& image, Database& database,
                                    const std::string& table, std::uint64_t id,
                                    std::uint64_t page_index) {
  if (!image.good()) {
    throw std::runtime_error("[05031] serializePageImage(): Cannot read image provided.");
  }
  const std::string bytes(std::istreambuf_iterator<char>(image), {});
  replaceRow(database, table, pageImageLayout(),
             {id, static_cast<std::int64_t>(page_index), bytes});
}

void Serializer::deserializePageImage(std::ostream& image, Database& database,
                                      const std::string& table, std::uint64_t id,
                                      std::uint64_t page_index) {
  const Row key{id, static_cast<std::int64_t>(page_index)};
  if (const auto bytes = loadData(database, table, pageImageLayout(), key)) {
    image.write(bytes->data(), std::ssize(*bytes));
  }
}

}  // namespace tavex::vel::document

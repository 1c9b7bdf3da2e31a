#include "jnx/sqlite/sqlite_wrapper.h"

#include <stdexcept>
#include <string_view>

namespace tavex::jnx::sqlite::native {

bool SQLiteWrapper::Open(const std::string& path) {
  Close();
  sqlite3* db = nullptr;
  const int result = sqlite3_open(path.c_str(), &db);
  m_db.reset(db);
  if (result != SQLITE_OK) {
    throw std::runtime_error(std::string("Cannot open database: ") + sqlite3_errmsg(db));
  }
  return true;
}

int SQLiteWrapper::Close() {
  const int finalised = sqlite3_finalize(m_stmt.release());
  return m_db ? sqlite3_close_v2(m_db.release()) : finalised;
}

void SQLiteWrapper::BeginTransaction() { Execute("begin exclusive transaction"); }

void SQLiteWrapper::EndTransaction() { Execute("end transaction"); }

int SQLiteWrapper::Execute(const std::string& sql) {
  Query(sql);
  return sqlite3_step(Stmt());
}

int SQLiteWrapper::Query(const std::string& sql) {
  m_stmt.reset();
  sqlite3_stmt* statement = nullptr;
  const int result = sqlite3_prepare_v2(Db(), sql.c_str(), -1, &statement, nullptr);
  m_stmt.reset(statement);
  return result;
}

bool SQLiteWrapper::Read() { return sqlite3_step(Stmt()) == SQLITE_ROW; }

bool SQLiteWrapper::IsDBNull(int column) const {
  return sqlite3_column_type(Stmt(), column) == SQLITE_NULL;
}

int SQLiteWrapper::GetInt(int column) const { return sqlite3_column_int(Stmt(), column); }

double SQLiteWrapper::GetDouble(int column) const { return sqlite3_column_double(Stmt(), column); }

std::string SQLiteWrapper::GetString(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt(), column));
  return text != nullptr ? text : "";
}

std::wstring SQLiteWrapper::GetWString(int column) const {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(Stmt(), column));
  const std::u16string_view units = text != nullptr ? text : u"";
  return {units.begin(), units.end()};
}

bool SQLiteWrapper::DoesTableExist(const std::string& name) {
  return Query("select name from sqlite_master where type = 'table' and name = ?") == SQLITE_OK &&
         sqlite3_bind_text64(Stmt(), 1, name.data(), name.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
             SQLITE_OK &&
         Read();
}

std::string SQLiteWrapper::QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char character : name) quoted.append(character == '"' ? 2 : 1, character);
  return quoted + '"';
}

}  // namespace tavex::jnx::sqlite::native

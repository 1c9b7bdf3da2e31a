// The image matcher's SQLite store.

#include "vel/image_matching/model_serializer.h"

#include <locale>
#include <sstream>

#include "jnx/utilities/io.h"

namespace tavex::jnx::image_matching::native {
namespace {

using utilities::Io;

// Keeps the matcher's examples as rows of an SQLite table, with the features written as text into
// a blob. open or create must succeed before anything is written; until then the writes return
// SQLITE_MISUSE. An operation prepares its own statement, binds its values and steps it, and the
// Statement owner finalizes it on every way out. The connection and the open flag are set and
// dropped together, so outside open and create one implies the other.
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// The prepared statement, or null with the result in `result`.
Statement prepare(sqlite3* db, const std::string& sql, int& result) {
  sqlite3_stmt* statement = nullptr;
  result = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  return Statement(result == SQLITE_OK ? statement : nullptr);
}

int bindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, which is needed because callers pass
  // temporaries that are gone before the step. Parameters count from 1, while result columns count
  // from 0.
  return sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

std::string textColumn(sqlite3_stmt* statement, int column) {
  // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A NULL
  // column reads as an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text == nullptr ? std::string()
                         : std::string(text, sqlite3_column_bytes(statement, column));
}

}  // namespace

ModelSerializer::ModelSerializer(const ModelSerializer& other)
    : m_tableName(other.m_tableName), m_model(other.m_model) {}

ModelSerializer& ModelSerializer::operator=(const ModelSerializer& other) {
  // Without this test a self-assignment would close its own connection.
  if (this == &other) return *this;
  close();
  m_tableName = other.m_tableName;
  m_model = other.m_model;
  return *this;
}

void ModelSerializer::close() {
  m_db.reset();
  m_open = false;
}

bool ModelSerializer::hasTable() {
  int result = SQLITE_OK;
  const Statement statement = prepare(
      m_db.get(), "select name from sqlite_master where type = 'table' and name = ?", result);
  // A failure at any of these steps counts as a missing table.
  return statement && bindText(statement.get(), 1, m_tableName) == SQLITE_OK &&
         sqlite3_step(statement.get()) == SQLITE_ROW;
}

bool ModelSerializer::open(const std::wstring& path) {
  close();
  sqlite3* db = nullptr;
  const int result = sqlite3_open(Io::toUTF8(path).c_str(), &db);
  m_db.reset(db);  // also after a failure, which leaves a handle to close
  // sqlite3_open can succeed on a file that is no database, as it reads the content later; the
  // query in hasTable then fails.
  if (result != SQLITE_OK || !hasTable()) {
    close();
    return false;
  }
  m_open = true;
  return true;
}

int ModelSerializer::create(const std::wstring& path) {
  close();
  sqlite3* db = nullptr;
  int result = sqlite3_open(Io::toUTF8(path).c_str(), &db);
  m_db.reset(db);
  if (result != SQLITE_OK) {
    close();
    return result;
  }
  // A file that already has the table fails at preparation and keeps its rows.
  const Statement statement =
      prepare(m_db.get(),
              "create table " + m_tableName +
                  " ( ImageName text PRIMARY KEY, ClassName text, FeatureBlob blob);",
              result);
  if (statement) result = sqlite3_step(statement.get());
  if (result != SQLITE_DONE) {
    // The statement is still alive here. sqlite3_close_v2 allows that and puts off the real
    // closing until the statement is finalized on return.
    m_db.reset();
    m_open = false;
    return result;
  }
  m_open = true;
  // Success is SQLITE_OK here, not the SQLITE_DONE that the row writes return.
  return SQLITE_OK;
}

std::string ModelSerializer::errorMessage() const {
  // SQLite keeps only the state of the latest call, so read the message before using the
  // connection again. After a failed open or create the connection is gone, and with it the
  // message.
  return m_db ? sqlite3_errmsg(m_db.get()) : "no database is open";
}

int ModelSerializer::write(const char* verb, const std::wstring& imageName,
                           const Example& example) {
  if (!m_db) return SQLITE_MISUSE;
  int result = SQLITE_OK;
  // SQL parameters can stand for values only, so the verb and the table name are joined into the
  // text.
  const Statement statement = prepare(
      m_db.get(),
      std::string(verb) + " " + m_tableName + " (ImageName, ClassName, FeatureBlob)  values(?,?,?)",
      result);
  if (!statement) return result;
  const std::string blob = featureText(example.second);
  if ((result = bindText(statement.get(), 1, Io::toUTF8(imageName))) != SQLITE_OK ||
      (result = bindText(statement.get(), 2, Io::toUTF8(example.first))) != SQLITE_OK ||
      (result = sqlite3_bind_blob(statement.get(), 3, blob.data(), static_cast<int>(blob.size()),
                                  SQLITE_TRANSIENT)) != SQLITE_OK) {
    return result;
  }
  // A name that is already stored makes a plain insert end here with a constraint code.
  return sqlite3_step(statement.get());
}

int ModelSerializer::insert(const std::wstring& imageName, const Example& example) {
  return write("insert into", imageName, example);
}

int ModelSerializer::update(const std::wstring& imageName, const Example& example) {
  // On a clash of the primary key, SQLite deletes the old row and inserts the new one.
  return write("insert or replace into", imageName, example);
}

int ModelSerializer::remove(const std::wstring& imageName) {
  if (!m_db) return SQLITE_MISUSE;
  int result = SQLITE_OK;
  const Statement statement =
      prepare(m_db.get(), "delete from " + m_tableName + " where ImageName = ?", result);
  if (!statement) return result;
  if ((result = bindText(statement.get(), 1, Io::toUTF8(imageName))) != SQLITE_OK) return result;
  // Deleting a name that has no row also ends in SQLITE_DONE.
  return sqlite3_step(statement.get());
}

Model ModelSerializer::readModel(const std::wstring& path) {
  Model model;
  if (!open(path)) return model;
  int result = SQLITE_OK;
  const Statement statement =
      prepare(m_db.get(), "select ImageName, ClassName, FeatureBlob from " + m_tableName, result);
  if (!statement) return model;
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    // SQLite gives a null pointer for an empty blob as well as for NULL; both become an empty
    // feature vector, which matches no query.
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement.get(), 2));
    const std::string text = blob == nullptr
                                 ? std::string()
                                 : std::string(blob, sqlite3_column_bytes(statement.get(), 2));
    model.addOneData(Io::fromUTF8(textColumn(statement.get(), 0)),
                     {Io::fromUTF8(textColumn(statement.get(), 1)), featuresOf(text)});
  }
  return model;
}

void ModelSerializer::saveModel(const std::wstring& path) {
  // Drops any connection this object had, so a store that was open before is closed afterwards.
  create(path);
  for (const auto& [name, example] : m_model.getExamples()) insert(name, example);
  close();
}

std::string ModelSerializer::featureText(const std::vector<float>& features) {
  std::ostringstream text;
  // The classic locale fixes the point as decimal sign and leaves out digit grouping, so that
  // featuresOf can read the text under any global locale. {0.5, 12} becomes "0.5\n12\n", but
  // 0.1234567 comes back as 0.123457.
  text.imbue(std::locale::classic());
  for (const float value : features) text << value << '\n';
  return text.str();
}

std::vector<float> ModelSerializer::featuresOf(const std::string& text) {
  std::istringstream pieces(text);
  pieces.imbue(std::locale::classic());
  std::vector<float> features;
  // The stream skips the line feeds between numbers: "0.5\n12\nx\n7" gives {0.5, 12}.
  float value = 0.0f;
  while (pieces >> value) features.push_back(value);
  return features;
}

}  // namespace tavex::jnx::image_matching::native

// Models as the text of one row of an SQLite table: columns id and model.

#include <sstream>
#include <stdexcept>

#include "vel/classification/svm/model_serializers.h"
#include "vel/document/storage/table_rows.h"

namespace tavex::vel::classification::svm {
namespace {

// Keeps models in SQLite as the same XML text that goes to streams, one row per id. Writers render
// the whole text before storeRow touches the database; readers fetch a string of their own with
// loadRow, which the parser may then overwrite. Both directions share modelLayout and rowOf, so a
// change to either also concerns tables already written.
const document::TableLayout& modelLayout() {
  static const document::TableLayout layout{"id integer, model text", "model", "id = ?1", "?1, ?3"};
  return layout;
}

document::Row rowOf(int id, std::string_view text = "") {
  // A negative id is sign-extended: -1 becomes 2^64 - 1, whose bits read as a signed 64-bit number
  // are -1 again.
  return {static_cast<std::uint64_t>(static_cast<std::int64_t>(id)), 0, text};
}

void storeRow(SQLiteWrapper& db, const std::string& table, int id, const std::string& text) {
  document::TableRows(db, "Model store").replaceRow(table, modelLayout(), rowOf(id, text));
}

std::string loadRow(SQLiteWrapper& db, const std::string& table, int id) {
  auto text = document::TableRows(db, "Model store").loadData(table, modelLayout(), rowOf(id));
  if (!text) {
    throw std::runtime_error("Model store: no model with id " + std::to_string(id) + " in table " +
                             table);
  }
  // The explicit move is needed because *text is not the name of a local variable and would
  // otherwise be copied.
  return std::move(*text);
}

}  // namespace

void BinaryModelSerializer::serialize(const BinaryModel& model, SQLiteWrapper& db,
                                      const std::string& table, int id) {
  std::ostringstream text;
  serialize(model, text);
  storeRow(db, table, id, text.str());
}

BinaryModel BinaryModelSerializer::deserialize(SQLiteWrapper& db, const std::string& table,
                                               int id) {
  std::string text = loadRow(db, table, id);
  return deserialize(text.data());
}

void MultiModelSerializer::serialize(const MultiModel& model, SQLiteWrapper& db,
                                     const std::string& table, int id) {
  std::ostringstream text;
  // Written without a length prefix, since the matching deserialize parses the column as XML from
  // its first byte.
  serializeToStream(model, text);
  storeRow(db, table, id, text.str());
}

MultiModel MultiModelSerializer::deserialize(SQLiteWrapper& db, const std::string& table, int id) {
  std::string text = loadRow(db, table, id);
  return deserialize(text.data());
}

}  // namespace tavex::vel::classification::svm

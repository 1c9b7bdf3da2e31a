// Keeps documents and page images in tables of an SQLite database.

#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/document/storage/serializer.h"
#include "vel/document/storage/table_rows.h"

namespace tavex::vel::document {
namespace {

TableLayout documentLayout() {
  const std::string id = Serializer::getDbDocumentIdColumnName();
  const std::string info = Serializer::getDbDocumentInfoColumnName();
  const std::string data = Serializer::getDbDocumentDataColumnName();
  return {id + " integer, " + info + " integer, " + data + " text", data, id + " = ?1"};
}

TableLayout pageImageLayout() {
  return {"id integer, pageIndex integer, image blob", "image", "id = ?1 and pageIndex = ?2"};
}

TableRows storeOf(Serializer::Database& database) { return TableRows(database, "Document store"); }

}  // namespace

void Serializer::serialize(const Document& document, bool valid_fields_only, Database& database,
                           const std::string& table, std::uint64_t id, int info) {
  std::ostringstream xml;
  xml.exceptions(std::ios::badbit);
  serialize(document, valid_fields_only, xml);
  storeOf(database).replaceRow(table, documentLayout(), {id, info, xml.str()});
}

Document Serializer::deserialize(Database& database, const std::string& table, std::uint64_t id) {
  std::optional<std::string> xml = storeOf(database).loadData(table, documentLayout(), {id});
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
  storeOf(database).replaceRow(table, pageImageLayout(),
                               {id, static_cast<std::int64_t>(page_index), bytes});
}

void Serializer::deserializePageImage(std::ostream& image, Database& database,
                                      const std::string& table, std::uint64_t id,
                                      std::uint64_t page_index) {
  const Row key{id, static_cast<std::int64_t>(page_index)};
  if (const auto bytes = storeOf(database).loadData(table, pageImageLayout(), key)) {
    image.write(bytes->data(), std::ssize(*bytes));
  }
}

}  // namespace tavex::vel::document

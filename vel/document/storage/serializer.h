// Writes and reads a document as interchange XML, and keeps documents and page images in SQLite.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "vel/document/document.h"

namespace tavex::jnx::sqlite::native {
class SQLiteWrapper;
}

namespace tavex::vel::document {

// Every failure is a std::runtime_error.
class Serializer {
 public:
  using Database = jnx::sqlite::native::SQLiteWrapper;

  // Interchange XML, in UTF-8. It carries neither the document's name nor the fields' differences.

  // Writes version 2. `valid_fields_only` skips the fields that fail Document::getIsFieldValid
  // and empties their table cells. A failure of the stream stays in its state.
  static void serialize(const Document& document, bool valid_fields_only, std::ostream& out);
  // Reads version 1 or 2, destroying the NUL-terminated `text`. Elements come back in reading
  // order, and tokens and values without the white space around them.
  static Document deserialize(char* text);
  static Document deserialize(std::istream& in);

  // The store. A table is created on first use, and an id (with its page index) has one row, which
  // is replaced entirely or not at all. Each call ends the database's current statement.

  static constexpr char DB_DOCUMENT_ID_COLUMN_NAME[] = "id";
  static constexpr char DB_DOCUMENT_INFO_COLUMN_NAME[] = "info";
  static constexpr char DB_DOCUMENT_DATA_COLUMN_NAME[] = "document";
  static std::string getDbDocumentIdColumnName() { return DB_DOCUMENT_ID_COLUMN_NAME; }
  static std::string getDbDocumentInfoColumnName() { return DB_DOCUMENT_INFO_COLUMN_NAME; }
  static std::string getDbDocumentDataColumnName() { return DB_DOCUMENT_DATA_COLUMN_NAME; }

  static void serialize(const Document& document, bool valid_fields_only, Database& database,
                        const std::string& table, std::uint64_t id, int info);
  // Throws when there is no such row.
  static Document deserialize(Database& database, const std::string& table, std::uint64_t id);

  static void serializePageImage(std::istream& image, Database& database, const std::string& table,
                                 std::uint64_t id, std::uint64_t page_index);
  // Writes nothing when there is no such row.
  static void deserializePageImage(std::ostream& image, Database& database,
                                   const std::string& table, std::uint64_t id,
                                   std::uint64_t page_index);
};

}  // namespace tavex::vel::document

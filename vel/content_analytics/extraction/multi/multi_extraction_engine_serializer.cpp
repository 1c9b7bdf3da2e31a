// The multi engine's training-document cache.

#include "vel/content_analytics/extraction/multi/multi_extraction_engine_serializer.h"

#include <exception>
#include <iostream>
#include <stdexcept>

#include "vel/content_analytics/extraction/extraction_errors.h"
#include "vel/document/storage/serializer.h"
#include "vel/document/storage/table_rows.h"

namespace tavex::vel::content_analytics::extraction {

using document::Serializer;

MultiExtractionEngineSerializer::MultiExtractionEngineSerializer(
    const MultiExtractionEngineSerializer& other)
    : documentsTableName(other.documentsTableName),
      cacheSize(other.cacheSize),
      documentIds(other.documentIds) {}

MultiExtractionEngineSerializer& MultiExtractionEngineSerializer::operator=(
    const MultiExtractionEngineSerializer& other) {
  if (this == &other) return *this;
  closeDB();
  documentsTableName = other.documentsTableName;
  cacheSize = other.cacheSize;
  documentIds = other.documentIds;
  return *this;
}

MultiExtractionEngineSerializer::~MultiExtractionEngineSerializer() {
  try {
    closeDB();
  } catch (...) {
    // The connection is closed and the table holds the id it held before, from which the ids go
    // on; only the ids handed out since then are given again.
  }
}

void MultiExtractionEngineSerializer::setEngineName(const std::string& name) {
  documentsTableName = name + "_Documents_Table";
}

void MultiExtractionEngineSerializer::setCacheSize(int size) {
  cacheSize = size;
  if (size > 0) documentIds.reserve(static_cast<std::size_t>(size));
}

bool MultiExtractionEngineSerializer::openDB(const std::string& path) {
  isDbOpen = false;
  const bool opened = sqlite.Open(path);
  isDbOpen = true;
  return opened;
}

void MultiExtractionEngineSerializer::closeDB() {
  if (!isDbOpen) return;
  std::exception_ptr failure;
  if (!documentIds.empty() && documentIds.back() >= 0 && cacheSize == 0) {
    try {
      keepLastId();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Closed even when the last id could not be kept, which the caller then hears of.
  sqlite.Close();
  isDbOpen = false;
  if (failure) std::rethrow_exception(failure);
}

// The table's rows give way to one empty document under the last id, all or nothing: a failed
// insert must not leave the table empty, which would start the ids again from 0.
void MultiExtractionEngineSerializer::keepLastId() {
  const std::vector<int> ids = documentIds;
  try {
    document::TableRows rows(sqlite, "Training cache");
    document::Savepoint savepoint(rows);
    initTrainingDocumentCache(true);
    Serializer::serialize(document::Document(), false, sqlite, documentsTableName,
                          static_cast<std::uint64_t>(ids.back()), 0);
    savepoint.release();
  } catch (...) {
    documentIds = ids;
    throw;
  }
}

int MultiExtractionEngineSerializer::getNextDocumentID() const {
  return documentIds.empty() ? 0 : documentIds.back() + 1;
}

bool MultiExtractionEngineSerializer::doesTableExist(const std::string& name) {
  if (!isDbOpen) return false;
  sqlite.Query("select name from sqlite_master where type='table' and name='" + name + "'");
  return sqlite.Read();
}

void MultiExtractionEngineSerializer::initTrainingDocumentCache(bool clear) {
  if (!isDbOpen || !doesTableExist(documentsTableName)) return;
  const std::string id = Serializer::getDbDocumentIdColumnName();
  if (clear) {
    sqlite.Execute("delete from " + documentsTableName);
    documentIds.clear();
    return;
  }
  documentIds.clear();
  sqlite.Query("select " + id + " from " + documentsTableName + " order by " + id);
  while (sqlite.Read()) documentIds.push_back(sqlite.GetInt(0));
}

int MultiExtractionEngineSerializer::saveTrainingDocumentToDB(const document::Document& document) {
  if (!isDbOpen) return -1;
  if (cacheSize > 0 && 2 * static_cast<std::size_t>(cacheSize) < documentIds.size()) {
    pruneTrainingCache();
  }
  const int id = getNextDocumentID();
  if (cacheSize != 0) {
    Serializer::serialize(document, true, sqlite, documentsTableName,
                          static_cast<std::uint64_t>(id), 0);
  }
  documentIds.push_back(id);
  return id;
}

void MultiExtractionEngineSerializer::pruneTrainingCache() {
  if (!isDbOpen || !doesTableExist(documentsTableName) || cacheSize < 0 ||
      static_cast<std::size_t>(cacheSize) >= documentIds.size()) {
    return;
  }
  const std::size_t oldest = documentIds.size() - static_cast<std::size_t>(cacheSize);
  const std::string statement = "delete from " + documentsTableName + " where " +
                                Serializer::getDbDocumentIdColumnName() + "=?";
  document::TableRows rows(sqlite, "Training cache");
  document::Savepoint savepoint(rows);
  for (std::size_t i = 0; i < oldest; ++i) {
    if (sqlite.Query(statement) != SQLITE_OK || sqlite3_errcode(sqlite.Db()) != SQLITE_OK) {
      throw std::runtime_error(errors::kMultiDelete);
    }
    sqlite3_bind_int(sqlite.Stmt(), 1, documentIds[i]);
    if (sqlite3_step(sqlite.Stmt()) != SQLITE_DONE) throw std::runtime_error(errors::kMultiDelete);
  }
  savepoint.release();
  documentIds.erase(documentIds.begin(), documentIds.begin() + static_cast<long>(oldest));
}

void MultiExtractionEngineSerializer::vacuum() { sqlite.Execute("vacuum"); }

void MultiExtractionEngineSerializer::writeTables() {
  std::cout << "TABLES:\n";
  if (isDbOpen) {
    sqlite.Query("select name from sqlite_master where type='table'");
    while (sqlite.Read()) std::cout << "  " << sqlite.GetString(0) << '\n';
  }
  std::cout << "END TABLES\n\n";
}

}  // namespace tavex::vel::content_analytics::extraction

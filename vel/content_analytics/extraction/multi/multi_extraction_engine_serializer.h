// The multi engine's cache of training documents: one SQLite row of document XML per document,
// cut back to the cache size once it holds more than twice as many. It hands out the document
// ids 0, 1, 2, ... and, when it keeps no documents, keeps the last id in a row that holds no
// document.
#pragma once

#include <string>
#include <vector>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/document/document.h"

namespace tavex::vel::content_analytics::extraction {

class MultiExtractionEngineSerializer {
 public:
  MultiExtractionEngineSerializer() = default;
  // Copies keep the name, the cache size and the ids, and start closed.
  MultiExtractionEngineSerializer(const MultiExtractionEngineSerializer& other);
  MultiExtractionEngineSerializer& operator=(const MultiExtractionEngineSerializer& other);
  ~MultiExtractionEngineSerializer();

  // The name must be of ASCII letters, digits and "_": it stands in SQL text as it is.
  void setEngineName(const std::string& name);
  // Negative: no limit; 0: no documents are kept.
  void setCacheSize(int size);

  // Throws "Cannot open database: " and SQLite's message, staying closed.
  bool openDB(const std::string& path);
  // Keeps the last id when no documents are kept, then closes. Throws the document store's errors
  // when the id cannot be kept, after closing; the table then holds what it held before.
  void closeDB();
  bool getIsDbOpen() const { return isDbOpen; }

  int getNextDocumentID() const;
  void initTrainingDocumentCache(bool clear);
  bool doesTableExist(const std::string& name);
  // The id given to the document, or -1 while the database is closed. Throws the document
  // store's errors.
  int saveTrainingDocumentToDB(const document::Document& document);
  void pruneTrainingCache();
  void vacuum();
  // The database's tables on standard output, for diagnosis.
  void writeTables();

  const std::string& getDocumentsTableName() const { return documentsTableName; }
  const std::vector<int>& getDocumentIds() const { return documentIds; }

 private:
  void keepLastId();

  bool isDbOpen = false;
  jnx::sqlite::native::SQLiteWrapper sqlite;
  std::string documentsTableName = "UnknownMultiEngine_Documents_Table";
  int cacheSize = -1;
  std::vector<int> documentIds;
};

}  // namespace tavex::vel::content_analytics::extraction

// The store of one trained field locator, over one SQLite connection: its model in row 1 of the
// table <engine>_Model_Table, and its training documents, one row of vectors each, in
// <engine>_Documents_Table, kept as a cache that is cut back to the cache size once it holds twice
// as many. Models also go to and from files and streams as XML, and to compact model files.
//
// Database operations do nothing, or give their empty result, while the store is closed. All
// texts are UTF-8; the engine name stands in SQL as it is and must be of letters, digits and "_".
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/classification/svm/compact_multi_model.h"
#include "vel/classification/svm/multi_model.h"
#include "vel/document/storage/xml_nodes.h"

namespace tavex::vel::content_analytics::extraction {

using classification::svm::CompactMultiModel;
using classification::svm::FeatureVector;
using classification::svm::MultiModel;

class RELExtractionEngineSerializer {
 public:
  static const std::string DB_DOCUMENTS_ID_COLUMN;
  static const std::string DB_DOCUMENTS_SIZE_COLUMN;
  static const std::string DB_DOCUMENTS_UNTRAINED_COLUMN;
  static const std::string DB_DOCUMENTS_DATA_COLUMN;

  RELExtractionEngineSerializer() = default;
  // Copies keep the names, the cache size and the ids, and start closed.
  RELExtractionEngineSerializer(const RELExtractionEngineSerializer& other);
  RELExtractionEngineSerializer& operator=(const RELExtractionEngineSerializer& other);
  ~RELExtractionEngineSerializer() = default;

  void setEngineName(const std::string& name);
  // Throws "Cannot open database: " and SQLite's message, staying closed.
  bool openDB(const std::string& path);
  void closeDB();
  bool getIsDbOpen() const { return isDbOpen; }
  bool doesTableExist(const std::string& table);

  // The model. Writing replaces row 1 in one step or throws, keeping the old row.
  void saveModelToDB(const MultiModel& model);
  // An empty model called `name` without a table or row 1.
  MultiModel loadModelFromDB(std::string name);
  void saveModelToStream(const MultiModel& model, std::ostream& stream);
  MultiModel loadModelFromStream(std::istream& stream);
  // False when the file cannot be written.
  bool saveModelToFile(const MultiModel& model, const std::string& path);
  bool saveModelToFile(const CompactMultiModel& model, const std::string& path);
  // An empty model called "Empty" for a file that cannot be opened.
  MultiModel loadModelFromFile(const std::string& path);
  CompactMultiModel loadCompactModelFromFile(const std::string& path);
  // False without a stored model, or when the file cannot be written.
  bool writeCompactModelFromDB(const std::string& path);

  // The training documents.
  void setCacheSize(int size);
  int getNextDocumentID() const;
  void initTrainingDocumentCache(bool clear, bool vacuum);
  // Whether a row was stored: nothing is, while closed or for an empty list. A negative id asks
  // for the next one. A failed insert throws SQLite's message and leaves the ids unchanged.
  bool saveTrainingDocumentToDB(const std::vector<FeatureVector>& features,
                                const std::vector<std::vector<float>>& labels,
                                const std::vector<bool>& leaveOut, int documentId);
  void pruneTrainingCache();
  long saveTrainingDocumentToStream(const std::vector<FeatureVector>& features,
                                    const std::vector<std::vector<float>>& labels,
                                    const std::vector<bool>& leaveOut, std::ostream& stream);
  // Appends every stored document's vectors; returns the number of documents.
  int loadTrainingDocumentsFromDB(std::vector<FeatureVector>& features,
                                  std::vector<std::vector<float>>& labels);
  // Appends one parsed document's vectors; returns its Dimension.
  int loadTrainingDocumentFromXMLNode(std::vector<FeatureVector>& features,
                                      std::vector<std::vector<float>>& labels,
                                      const document::XmlNode* node);
  // Marks every stored document trained, once its model has been stored.
  void markTrainingDocumentsTrained();
  // Opens the database at `path` for the call when the store is closed.
  int getUntrainedDocumentCount(const std::string& path);
  void checkNodeName(const document::XmlNode* node, const char* name);

  const std::string& getModelTableName() const { return modelTableName; }
  const std::string& getDocumentsTableName() const { return documentsTableName; }
  const std::vector<int>& getDocumentIds() const { return documentIds; }

 private:
  bool hasStoredModel();

  bool isDbOpen = false;
  jnx::sqlite::native::SQLiteWrapper sqlite;
  std::string modelTableName = "UnknownRELEngine_Model_Table";
  std::string documentsTableName = "UnknownRELEngine_Documents_Table";
  int cacheSize = -1;
  std::vector<int> documentIds;
};

}  // namespace tavex::vel::content_analytics::extraction

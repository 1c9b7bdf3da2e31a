// The REL store's connection and its model half.

#include <fstream>
#include <stdexcept>

#include "vel/classification/svm/compact_multi_model_serializer.h"
#include "vel/classification/svm/model_serializers.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine_serializer.h"

namespace tavex::vel::content_analytics::extraction {

using classification::svm::CompactMultiModelSerializer;
using classification::svm::MultiModelSerializer;

namespace {

constexpr int kModelRow = 1;

// Truncates the file before writing, so the old content is gone even when the write fails. The
// stream is closed before its state is read because buffered bytes may reach the disk only then,
// and an error there must count as well.
template <class Write>
bool writeFile(const std::string& path, Write write) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  write(file);
  file.close();
  return !file.fail();
}

}  // namespace

RELExtractionEngineSerializer::RELExtractionEngineSerializer(
    const RELExtractionEngineSerializer& other)
    : modelTableName(other.modelTableName),
      documentsTableName(other.documentsTableName),
      cacheSize(other.cacheSize),
      documentIds(other.documentIds) {}

RELExtractionEngineSerializer& RELExtractionEngineSerializer::operator=(
    const RELExtractionEngineSerializer& other) {
  if (this == &other) return *this;
  // Closed before the names change, so an open connection to the old database is not used with the
  // new table names.
  closeDB();
  modelTableName = other.modelTableName;
  documentsTableName = other.documentsTableName;
  cacheSize = other.cacheSize;
  documentIds = other.documentIds;
  return *this;
}

void RELExtractionEngineSerializer::setEngineName(const std::string& name) {
  modelTableName = name + "_Model_Table";
  documentsTableName = name + "_Documents_Table";
}

bool RELExtractionEngineSerializer::openDB(const std::string& path) {
  // The flag goes down first, so that an exception from Open leaves the store counted as closed
  // and the later operations do nothing.
  isDbOpen = false;
  const bool opened = sqlite.Open(path);
  isDbOpen = true;
  return opened;
}

void RELExtractionEngineSerializer::closeDB() {
  // Makes repeated calls harmless: the engine closes the store after loading and again in its
  // destructor.
  if (!isDbOpen) return;
  sqlite.Close();
  isDbOpen = false;
}

bool RELExtractionEngineSerializer::doesTableExist(const std::string& table) {
  if (!isDbOpen) return false;
  sqlite.Query("select name from sqlite_master where type='table' and name='" + table + "'");
  return sqlite.Read();
}

// The table is checked first, since SQLite rejects a select on a table that does not exist. A
// closed store ends there too, with false.
bool RELExtractionEngineSerializer::hasStoredModel() {
  if (!doesTableExist(modelTableName)) return false;
  sqlite.Query("select 1 from " + modelTableName + " where id = " + std::to_string(kModelRow));
  // The answer is taken before the next Query replaces this one.
  const bool found = sqlite.Read();
  sqlite.Query("select 1");  // let go of the table
  return found;
}

void RELExtractionEngineSerializer::saveModelToDB(const MultiModel& model) {
  if (isDbOpen) MultiModelSerializer::serialize(model, sqlite, modelTableName, kModelRow);
}

// The given name is how a caller recognises the empty result: the engine passes EMPTY_MODEL_NAME
// and compares the loaded model's name with it.
MultiModel RELExtractionEngineSerializer::loadModelFromDB(std::string name) {
  if (hasStoredModel()) return MultiModelSerializer::deserialize(sqlite, modelTableName, kModelRow);
  MultiModel empty;
  empty.setName(name);
  return empty;
}

// The last argument must be the same for writing and reading: the stream pair passes true, the
// file pair below passes false.
void RELExtractionEngineSerializer::saveModelToStream(const MultiModel& model,
                                                      std::ostream& stream) {
  MultiModelSerializer::serialize(model, stream, true);
}

MultiModel RELExtractionEngineSerializer::loadModelFromStream(std::istream& stream) {
  return MultiModelSerializer::deserialize(stream, true);
}

bool RELExtractionEngineSerializer::saveModelToFile(const MultiModel& model,
                                                    const std::string& path) {
  return writeFile(
      path, [&](std::ostream& file) { MultiModelSerializer::serialize(model, file, false); });
}

bool RELExtractionEngineSerializer::saveModelToFile(const CompactMultiModel& model,
                                                    const std::string& path) {
  return writeFile(
      path, [&](std::ostream& file) { CompactMultiModelSerializer().serialize(model, file); });
}

MultiModel RELExtractionEngineSerializer::loadModelFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    MultiModel empty;
    // This name differs from the engine's EMPTY_MODEL_NAME, so a comparison with that constant
    // does not recognise this result.
    empty.setName("Empty");
    return empty;
  }
  return MultiModelSerializer::deserialize(file, false);
}

// Throws where loadModelFromFile returns an empty model, so a caller that gets a model back knows
// that the file could be opened.
CompactMultiModel RELExtractionEngineSerializer::loadCompactModelFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("RELExtractionEngineSerializer - Compact model file not found [" +
                             path + "]");
  }
  return CompactMultiModelSerializer().deserialize(file);
}

// The model is looked up and read before the target is opened. With the store closed or no model
// in row 1, a file already at path therefore keeps its content.
bool RELExtractionEngineSerializer::writeCompactModelFromDB(const std::string& path) {
  if (!hasStoredModel()) return false;
  const CompactMultiModel compact(
      MultiModelSerializer::deserialize(sqlite, modelTableName, kModelRow));
  return saveModelToFile(compact, path);
}

}  // namespace tavex::vel::content_analytics::extraction

// The REL store's training documents: rows of vectors as XML, a bounded cache with ids.

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "jnx/utilities/io.h"
#include "jnx/utilities/xml.h"
#include "vel/classification/svm/xml_parsing.h"
#include "vel/content_analytics/extraction/extraction_errors.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine_serializer.h"
#include "vel/document/storage/table_rows.h"

namespace tavex::vel::content_analytics::extraction {

using jnx::utilities::Io;
using jnx::utilities::Xml;

// Keeps training documents as table rows, each holding an id, a vector count, an untrained flag
// and an XML text of vector and label pairs. The list documentIds mirrors the ids in the table in
// ascending order, and both numbering and pruning depend on that order. Initialising fills the
// list, saving appends to it and pruning cuts its front. Loading prunes first, then turns every
// remaining row back into parallel lists of vectors and labels with one common dimension. The
// database must be open; otherwise most operations return without doing anything.
const std::string RELExtractionEngineSerializer::DB_DOCUMENTS_ID_COLUMN = "Documents_ID_Column";
const std::string RELExtractionEngineSerializer::DB_DOCUMENTS_SIZE_COLUMN = "Documents_Size_Column";
const std::string RELExtractionEngineSerializer::DB_DOCUMENTS_UNTRAINED_COLUMN =
    "Documents_Untrained_Column";
const std::string RELExtractionEngineSerializer::DB_DOCUMENTS_DATA_COLUMN = "Documents_Data_Column";

namespace {

// Any wrong node is refused in one text.
const document::NodeTexts kRelNodeTexts{"", "", "", "'", "", errors::kRelXml};

// The text comes from the connection's latest error, so call this directly after the failing step,
// before another call replaces it.
[[noreturn]] void failStatement(jnx::sqlite::native::SQLiteWrapper& sqlite) {
  throw std::runtime_error(std::string("REL training store: ") + sqlite3_errmsg(sqlite.Db()));
}

}  // namespace

// Replaces the message of any runtime error from the shared check, so callers see one text
// whatever was wrong with the node.
void RELExtractionEngineSerializer::checkNodeName(const document::XmlNode* node, const char* name) {
  try {
    document::checkNodeName(node, name, kRelNodeTexts);
  } catch (const std::runtime_error&) {
    throw std::runtime_error(errors::kRelXml);
  }
}

// A negative size means no limit, zero makes saving throw, and a positive size is the number of
// documents kept by a prune. Nothing is deleted here.
void RELExtractionEngineSerializer::setCacheSize(int size) {
  cacheSize = size;
  if (size > 0) documentIds.reserve(static_cast<std::size_t>(size));
}

// The last id is the greatest, so ids 3 and 7 give 8. Pruning removes from the front, so numbering
// goes on after it as long as one document remains.
int RELExtractionEngineSerializer::getNextDocumentID() const {
  return documentIds.empty() ? 0 : documentIds.back() + 1;
}

void RELExtractionEngineSerializer::initTrainingDocumentCache(bool clear, bool vacuum) {
  if (!isDbOpen || !doesTableExist(documentsTableName)) return;
  // Clearing drops the stored models together with the documents, and numbering starts again at 0.
  // The vacuum flag has no effect without a clear.
  if (clear) {
    sqlite.Execute("drop table if exists " + documentsTableName);
    sqlite.Execute("drop table if exists " + modelTableName);
    if (vacuum) sqlite.Execute("vacuum");
    documentIds.clear();
    return;
  }
  documentIds.clear();
  // The order matters: getNextDocumentID takes the last entry as the greatest, and pruning takes
  // the first entries as the oldest.
  sqlite.Query("select " + DB_DOCUMENTS_ID_COLUMN + " from " + documentsTableName + " order by " +
               DB_DOCUMENTS_ID_COLUMN);
  while (sqlite.Read()) documentIds.push_back(sqlite.GetInt(0));
}

bool RELExtractionEngineSerializer::saveTrainingDocumentToDB(
    const std::vector<FeatureVector>& features, const std::vector<std::vector<float>>& labels,
    const std::vector<bool>& leaveOut, int documentId) {
  if (!isDbOpen) return false;
  if (cacheSize == 0) throw std::runtime_error(errors::kRelCacheSize);
  if (doesTableExist(documentsTableName)) {
    // Pruning waits until more than twice the cache size is held, so it does not run on every
    // save. With a size of 10, the save that finds 21 ids deletes 11 and then adds its own,
    // leaving 11.
    if (cacheSize > 0 && 2 * static_cast<std::size_t>(cacheSize) < documentIds.size()) {
      pruneTrainingCache();
    }
  } else {
    sqlite.Execute("create table " + documentsTableName + " ( " + DB_DOCUMENTS_ID_COLUMN +
                   " integer, " + DB_DOCUMENTS_SIZE_COLUMN + " integer, " +
                   DB_DOCUMENTS_UNTRAINED_COLUMN + " integer, " + DB_DOCUMENTS_DATA_COLUMN +
                   " text" + ")");
  }
  std::ostringstream text;
  const long written = saveTrainingDocumentToStream(features, labels, leaveOut, text);
  const int next = getNextDocumentID();
  // A negative id asks for the next free one. A given id may skip ahead but not go back: after 0,
  // 1 and 2, id 5 is accepted and the following one is 6, while id 2 throws.
  if (documentId >= 0 && documentId < next) throw std::runtime_error(errors::kIdOutOfOrder);
  // A document without vectors would be a row that no load can read.
  if (features.empty()) return false;
  const int id = documentId >= 0 ? documentId : next;

  const std::string xml = text.str();
  if (sqlite.Query("insert into " + documentsTableName + " values(?,?,?,?)") != SQLITE_OK) {
    failStatement(sqlite);
  }
  sqlite3_stmt* statement = sqlite.Stmt();
  sqlite3_bind_int(statement, 1, id);
  // This counts the vectors actually written, without those left out. Loading uses it only to
  // reserve space.
  sqlite3_bind_int64(statement, 2, written);
  // The row starts as untrained; markTrainingDocumentsTrained sets the flag to 0 after a training.
  sqlite3_bind_int(statement, 3, 1);
  sqlite3_bind_text64(statement, 4, xml.data(), xml.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (sqlite3_step(statement) != SQLITE_DONE) failStatement(sqlite);
  // Added only once the row has been inserted, so a failed insert leaves the list in step with the
  // table.
  documentIds.push_back(id);
  return true;
}

void RELExtractionEngineSerializer::pruneTrainingCache() {
  if (!isDbOpen || !doesTableExist(documentsTableName) || cacheSize < 0 ||
      static_cast<std::size_t>(cacheSize) >= documentIds.size()) {
    return;
  }
  // With 21 ids and a size of 10, the first 11 go. A size of zero removes them all.
  const std::size_t oldest = documentIds.size() - static_cast<std::size_t>(cacheSize);
  const std::string statement =
      "delete from " + documentsTableName + " where " + DB_DOCUMENTS_ID_COLUMN + "=?";
  document::TableRows rows(sqlite, "REL training store");
  document::Savepoint savepoint(rows);
  for (std::size_t i = 0; i < oldest; ++i) {
    if (sqlite.Query(statement) != SQLITE_OK || sqlite3_errcode(sqlite.Db()) != SQLITE_OK) {
      throw std::runtime_error(errors::kRelDelete);
    }
    sqlite3_bind_int(sqlite.Stmt(), 1, documentIds[i]);
    if (sqlite3_step(sqlite.Stmt()) != SQLITE_DONE) throw std::runtime_error(errors::kRelDelete);
  }
  savepoint.release();
  // The list is cut only after the savepoint is released, so an exception during the deletions
  // leaves it whole.
  documentIds.erase(documentIds.begin(), documentIds.begin() + static_cast<long>(oldest));
}

// Writes an Fv and Lv pair for each vector not left out and returns their number. For 5 vectors
// with 2 left out, nFV is 3 and so is the result. The dimension is taken from the first vector,
// even if that one is left out.
long RELExtractionEngineSerializer::saveTrainingDocumentToStream(
    const std::vector<FeatureVector>& features, const std::vector<std::vector<float>>& labels,
    const std::vector<bool>& leaveOut, std::ostream& stream) {
  if (features.size() != labels.size() || features.size() != leaveOut.size()) {
    throw std::runtime_error(errors::kFeatureLabelSize);
  }
  if (features.empty()) return 0;
  long count = 0;
  for (bool left : leaveOut) count += left ? 0 : 1;
  stream << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         << "<Document nFV=\"" << count << "\" Dimension=\"" << features.front().size() << "\">\n";
  for (std::size_t i = 0; i < features.size(); ++i) {
    if (leaveOut[i]) continue;
    stream << "<Fv>";
    Xml::xmlify(features[i], stream);
    stream << "</Fv>\n<Lv>";
    Xml::xmlify(labels[i], stream);
    stream << "</Lv>\n";
  }
  stream << "</Document>\n";
  return count;
}

int RELExtractionEngineSerializer::loadTrainingDocumentFromXMLNode(
    std::vector<FeatureVector>& features, std::vector<std::vector<float>>& labels,
    const document::XmlNode* node) {
  checkNodeName(node, "Document");
  // The attributes are read by position, so the writer must keep nFV before Dimension.
  const auto* count = node->first_attribute();
  const auto* dimension = count != nullptr ? count->next_attribute() : nullptr;
  if (count == nullptr || std::string_view(count->name()) != "nFV" || dimension == nullptr ||
      std::string_view(dimension->name()) != "Dimension") {
    throw std::runtime_error(errors::kDocumentCacheXml);
  }
  // The result is the dimension, not the number of vectors; the caller needs it to bring all rows
  // to one length.
  const int size = Io::parseInt(dimension->value());
  for (const auto* child = node->first_node(); child != nullptr;) {
    checkNodeName(child, "Fv");
    const auto* labelNode = child->next_sibling();
    checkNodeName(labelNode, "Lv");
    // Both texts are parsed before either is appended, so a parse error cannot leave a vector
    // without its labels.
    FeatureVector vector = Xml::deXmlifyFv(child->value());
    std::vector<float> label = Xml::deXmlifyFloatVector(labelNode->value());
    features.push_back(std::move(vector));
    labels.push_back(std::move(label));
    child = labelNode->next_sibling();
  }
  return size;
}

int RELExtractionEngineSerializer::loadTrainingDocumentsFromDB(
    std::vector<FeatureVector>& features, std::vector<std::vector<float>>& labels) {
  if (!isDbOpen) return 0;
  // Brings the table down to the exact cache size, since saving lets it grow past that.
  pruneTrainingCache();
  if (!doesTableExist(documentsTableName)) return 0;
  std::int64_t total = 0;
  sqlite.Query("select " + DB_DOCUMENTS_SIZE_COLUMN + " from " + documentsTableName);
  while (sqlite.Read()) total += std::max(0, sqlite.GetInt(0));
  // A damaged size reserves nothing beyond what the rows can hold.
  if (total > 0 && total < (std::int64_t{1} << 24)) {
    features.reserve(features.size() + static_cast<std::size_t>(total));
    labels.reserve(labels.size() + static_cast<std::size_t>(total));
  }
  std::vector<std::string> rows;
  sqlite.Query("select " + DB_DOCUMENTS_DATA_COLUMN + " from " + documentsTableName);
  while (sqlite.Read()) rows.push_back(sqlite.GetString(0));
  sqlite.Query("select 1");
  int dimension = 0;
  // The parser receives each row's own writable buffer, so the rows are kept as strings until
  // their nodes have been read.
  for (std::string& row : rows) {
    const int rowDimension =
        classification::svm::parseXmlInPlace(row.data(), [&](const document::XmlNode* root) {
          return loadTrainingDocumentFromXMLNode(features, labels, root);
        });
    dimension = std::max(dimension, rowDimension);
  }
  // Documents saved at different times may differ in dimension. Rows of 120 and 150 both end at
  // 150; the existing entries are kept and the added positions of the sparse vectors read as zero.
  for (FeatureVector& vector : features) vector.resize(static_cast<std::size_t>(dimension), true);
  return static_cast<int>(rows.size());
}

void RELExtractionEngineSerializer::markTrainingDocumentsTrained() {
  if (!isDbOpen || !doesTableExist(documentsTableName)) return;
  // One statement covers every row, so trainModel calls this only after the new model has been
  // stored.
  if (sqlite.Execute("update " + documentsTableName + " set " + DB_DOCUMENTS_UNTRAINED_COLUMN +
                     " = 0") != SQLITE_DONE) {
    failStatement(sqlite);
  }
}

// The flags are 1 or 0, so their sum is the count. A database that is already open is used as it
// is, ignoring the path, and stays open afterwards.
int RELExtractionEngineSerializer::getUntrainedDocumentCount(const std::string& path) {
  const bool opened = !isDbOpen;
  if (opened) openDB(path);
  int count = 0;
  if (doesTableExist(documentsTableName)) {
    sqlite.Query("select " + DB_DOCUMENTS_UNTRAINED_COLUMN + " from " + documentsTableName);
    while (sqlite.Read()) count += sqlite.GetInt(0);
    sqlite.Query("select 1");
  }
  if (opened) closeDB();
  return count;
}

}  // namespace tavex::vel::content_analytics::extraction

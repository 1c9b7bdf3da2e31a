/*
 * Tests how training documents and models are kept in SQLite, in streams and in files, mostly on
 * the serializer alone and at the end through the whole engine. Documents are made of sparse
 * vectors with labels, are saved under increasing ids and come back as one flat list of vectors.
 * To damage rows or to block writes, some tests open a second, raw SQLite connection to the same
 * file. These tests must release that connection before the serializer can be expected to work
 * again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_folder.h"
#include "tests/vel/content_analytics/extraction/rel_forms.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace {

using namespace extraction_test;
using tavex::vel::content_analytics::extraction::FeatureVector;
using tavex::vel::content_analytics::extraction::RELExtractionEngine;
using tavex::vel::content_analytics::extraction::RELExtractionEngineSerializer;

std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Parallel lists: the same index in each belongs to one vector, its labels and whether saving
// skips it.
struct Examples {
  std::vector<FeatureVector> features;
  std::vector<std::vector<float>> labels;
  std::vector<bool> leaveOut;
};

// Gives vector i the single value i + 1 at index i % dimension, so three vectors hold 1 at 0, 2 at
// 1 and 3 at 2. The first is the positive example and the rest are negative. The dimension must
// not be zero.
Examples examples(std::size_t count, std::size_t dimension = 10) {
  Examples e;
  for (std::size_t i = 0; i < count; ++i) {
    FeatureVector vector(dimension);
    vector(i % dimension) = 1.0f + static_cast<float>(i);
    e.features.push_back(vector);
    e.labels.push_back({i == 0 ? 1.0f : -1.0f});
    e.leaveOut.push_back(false);
  }
  return e;
}

class RELStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table names are built from the engine name, so it is set before the database is opened.
    store.setEngineName("Invoice_2");
    store.openDB(path);
  }
  bool add(int id, const Examples& e = examples(2)) {
    return store.saveTrainingDocumentToDB(e.features, e.labels, e.leaveOut, id);
  }

  test_support::TempFolder folder;
  // Needs the folder to be constructed first, so the order of the members matters. Destruction
  // runs the other way and ends the store before its folder.
  std::string path = folder.file("store.db");
  RELExtractionEngineSerializer store;
};

TEST_F(RELStore, HandsOutIdsInOrder) {
  EXPECT_EQ(store.getModelTableName(), "Invoice_2_Model_Table");
  // An id of -1 takes the next free number, while 5 is used as given and moves the count on: the
  // ids become 0, 1, 5 and 6.
  for (int id : {-1, -1, 5, -1}) EXPECT_TRUE(add(id));
  EXPECT_EQ(store.getDocumentIds(), (std::vector<int>{0, 1, 5, 6}));
  // Number 3 is unused, but it lies below the next id, 7, and ids may only grow.
  EXPECT_EQ(errorOf([&] { add(3); }), "[04010] Document ID is out of order");
  EXPECT_EQ(store.getDocumentIds().size(), 4u);
  // An empty list stores no row and uses no id; the next load still works.
  EXPECT_FALSE(add(-1, examples(0)));
  std::vector<FeatureVector> features;
  std::vector<std::vector<float>> labels;
  // The result counts documents, not vectors: these four hold two vectors each.
  EXPECT_EQ(store.loadTrainingDocumentsFromDB(features, labels), 4);
  EXPECT_EQ(store.getNextDocumentID(), 7);
  store.setCacheSize(0);
  EXPECT_EQ(errorOf([&] { add(-1); }),
            "[04041] REL cache size must be greater than zero to add training documents");
}

TEST_F(RELStore, KeepsTheNewestOnceItHoldsTwiceTheCache) {
  store.setCacheSize(3);
  for (int i = 0; i < 8; ++i) add(-1);
  // Of the ids 0 to 7 the oldest four are gone. Four remain although the cache size is 3, so that
  // size is not a strict upper limit.
  EXPECT_EQ(store.getDocumentIds(), (std::vector<int>{4, 5, 6, 7}));
  RELExtractionEngineSerializer copy(store);
  // A copy takes over the list of ids but not the open connection.
  EXPECT_FALSE(copy.getIsDbOpen());
  EXPECT_EQ(copy.getDocumentIds(), store.getDocumentIds());
}

TEST_F(RELStore, LoadsEveryVectorAtTheLargestDimension) {
  add(-1, examples(2, 10));
  add(-1, examples(3, 12));
  Examples partial = examples(3);
  // Leaves out the middle one of three vectors, so two are written and the header has to say nFV
  // 2, not 3.
  partial.leaveOut[1] = true;
  std::ostringstream text;
  EXPECT_EQ(
      store.saveTrainingDocumentToStream(partial.features, partial.labels, partial.leaveOut, text),
      2);
  EXPECT_NE(text.str().find("<Document nFV=\"2\" Dimension=\"10\">"), std::string::npos);
  // Writing to the text stream stored nothing in the database, which still has the two documents
  // added above.
  EXPECT_EQ(store.getUntrainedDocumentCount(path), 2);
  std::vector<FeatureVector> features;
  std::vector<std::vector<float>> labels;
  EXPECT_EQ(store.loadTrainingDocumentsFromDB(features, labels), 2);
  ASSERT_EQ(features.size(), 5u);
  for (const auto& vector : features) EXPECT_EQ(vector.size(), 12u);
  // The last of the 2 + 3 vectors is the third of the second document, with the value 3 at index
  // 2.
  EXPECT_EQ(features[4](2), 3.0f);  // every bit back
  // Rows stay untrained until a model has been stored for them.
  EXPECT_EQ(store.getUntrainedDocumentCount(path), 2);
  store.markTrainingDocumentsTrained();
  EXPECT_EQ(store.getUntrainedDocumentCount(path), 0);
  store.closeDB();
  // Counting works from the path even while the store is closed, and leaves it closed.
  EXPECT_EQ(store.getUntrainedDocumentCount(path), 0);
  EXPECT_FALSE(store.getIsDbOpen());
}

TEST_F(RELStore, RefusesDamagedRows) {
  const std::string valid =
      "<Document nFV=\"1\" Dimension=\"4\"><Fv>fv[4,1]( 1:@@@@H@CO)</Fv><Lv>float[1]( "
      "@@@@H@CO)</Lv></Document>";
  // The order of the attributes counts: with Dimension before nFV the row is refused with the same
  // error as one that has no Dimension.
  const struct {
    std::string row, error;
  } cases[] = {
      {"<Documents nFV=\"1\" Dimension=\"4\"/>", "[04042] XML for REL engine wrong"},
      {"<Document Dimension=\"4\" nFV=\"1\"/>", "[04013] XML for document cache wrong"},
      {"<Document nFV=\"1\"/>", "[04013] XML for document cache wrong"},
      {"<Document nFV=\"1\" Dimension=\"4\"><Fv>fv[4,1]( 1:@@@@H@CO)</Fv></Document>",
       "[04042] XML for REL engine wrong"},
      {"<Document nFV=\"1\" Dimension=\"4\"><Lv>x</Lv></Document>",
       "[04042] XML for REL engine wrong"},
      {"<Document nFV=\"1\" Dimension=\"4\"><Fv>fv[0,1](</Fv><Lv>float[1]( "
       "@@@@H@CO)</Lv></Document>",
       "Xml::deXmlify(): Expected a feature vector. Size and nnz do not match"},
      {"", "[04042] XML for REL engine wrong"},  // as an empty element list is stored
      {valid, "ok"},
  };
  for (const auto& c : cases) {
    RELExtractionEngineSerializer fresh;
    fresh.setEngineName("Rows");
    fresh.openDB(folder.file("rows.db"));
    add(-1);  // creates the table of this store, not of `fresh`
    // The file rows.db outlives each pass of the loop, so the rows of earlier cases have to go.
    // Otherwise the last case would load more than the one vector it expects.
    fresh.initTrainingDocumentCache(true, false);
    Examples one = examples(1);
    ASSERT_TRUE(fresh.saveTrainingDocumentToDB(one.features, one.labels, one.leaveOut, -1));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.file("rows.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // The statement has no where clause, so it replaces the text of whatever rows the table holds.
    sqlite3_prepare_v2(db, "update Rows_Documents_Table set Documents_Data_Column = ?", -1,
                       &statement, nullptr);
    sqlite3_bind_text(statement, 1, c.row.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(statement);
    // SQLite refuses to close a connection that still has an unfinalized statement, so this comes
    // before the close. The close in turn comes before the load, which then reads without a second
    // connection in the way.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::vector<FeatureVector> features;
    std::vector<std::vector<float>> labels;
    const std::string error = errorOf([&] { fresh.loadTrainingDocumentsFromDB(features, labels); });
    if (c.error == "ok") {
      EXPECT_EQ(error, "");
      EXPECT_EQ(features.size(), 1u);
    } else {
      EXPECT_EQ(error, c.error) << c.row;
    }
  }
}

TEST_F(RELStore, AFailedInsertThrowsAndKeepsTheIds) {
  add(-1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // An exclusive transaction on another connection makes the store's insert fail. The add must
  // throw and not just return false.
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NE(errorOf([&] { add(-1); }), "");
  EXPECT_EQ(store.getDocumentIds(), std::vector<int>{0});
  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(add(-1));
  // The new document gets id 1, not 2: the failed insert left no gap in the numbering.
  EXPECT_EQ(store.getDocumentIds(), (std::vector<int>{0, 1}));
}

TEST_F(RELStore, ModelsWithoutATableOrRow) {
  // What is missing is handled differently by source: the database gives a model with the
  // requested name, a model file gives one named "Empty", and a compact file throws.
  EXPECT_EQ(store.loadModelFromDB("Given").getName(), "Given");
  EXPECT_FALSE(store.writeCompactModelFromDB(folder.file("x.cmp")));
  EXPECT_EQ(store.loadModelFromFile(folder.file("none.xml")).getName(), "Empty");
  EXPECT_EQ(errorOf([&] { store.loadCompactModelFromFile(folder.file("none.cmp")); }),
            "RELExtractionEngineSerializer - Compact model file not found [" +
                folder.file("none.cmp") + "]");
  tavex::vel::classification::svm::MultiModel model;
  model.setName("a");
  std::stringstream stream;
  store.saveModelToStream(model, stream);
  model.setName("b");
  store.saveModelToStream(model, stream);
  // Both models lie one after the other in the same stream, so each load must stop exactly where
  // its own model ends.
  EXPECT_EQ(store.loadModelFromStream(stream).getName(), "a");
  EXPECT_EQ(store.loadModelFromStream(stream).getName(), "b");
  EXPECT_THROW(RELExtractionEngineSerializer().openDB(folder.file("no/such.db")),
               std::runtime_error);
}

// After a first training, another connection's exclusive transaction fails the next add and
// training, and the first model stays the one that loads.
TEST(RELTraining, ALockedDatabaseKeepsTheFirstModel) {
  test_support::TempFolder folder;
  Configuration configuration = exampleConfiguration();
  configuration.setStringValue(L"R.Models.ModelPath", folder.path());
  RELExtractionEngine engine;
  engine.initialize(configuration, L"R");
  engine.initializeTraining(true, false);
  for (unsigned i = 1; i <= 4; ++i) {
    Document form = relForm(i, true);
    engine.addTrainingDocument(form, -1);
  }
  ASSERT_TRUE(engine.trainModel());
  // The new round is opened before the lock is taken, so that the failures below come from adding
  // and training.
  engine.initializeTraining(false, false);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(folder.file("fields.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
  Document form = relForm(9, true);
  EXPECT_NE(errorOf([&] { engine.addTrainingDocument(form, -1); }), "");
  // Under the lock, adding a document throws, whereas training reports its failure by returning
  // false.
  EXPECT_FALSE(engine.trainModel());
  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Starts only after the lock is released and knows nothing of the failed round, so being ready
  // means that it loaded the first model from the file.
  RELExtractionEngine fresh;
  fresh.initialize(configuration, L"R");
  EXPECT_TRUE(fresh.getModelStatus().isReady);
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <sqlite3.h>

#include "tests/support/temp_folder.h"
#include "tests/vel/content_analytics/extraction/extraction_fixtures.h"
#include "vel/content_analytics/extraction/multi/multi_extraction_engine.h"

namespace {

using namespace extraction_test;
using tavex::vel::content_analytics::extraction::ExtractionEngine;
using tavex::vel::content_analytics::extraction::MultiExtractionEngine;
using tavex::vel::content_analytics::extraction::MultiExtractionEngineSerializer;
using tavex::vel::content_analytics::extraction::stripNationalityPrefix;
using tavex::vel::document::Field;

// What a scripted engine adds, by section.
struct Script {
  std::vector<Field> fields;
  bool answer = true;
  bool throws = false;
};

class ScriptedEngine : public ExtractionEngine {
 public:
  explicit ScriptedEngine(std::map<std::wstring, Script>& scripts) : scripts_(scripts) {}
  void initialize(Configuration&, const std::wstring& section) override { section_ = section; }
  bool extract(Document& document) override {
    const Script& script = scripts_[section_];
    for (const Field& field : script.fields) {
      document.addField(field.getPageIndex(), field.getRectangle(), field.getLabel(),
                        field.getValue(), field.getConfidence());
    }
    if (script.throws) throw std::runtime_error("scripted failure");
    return script.answer;
  }
  void initializeTraining(bool, bool) override {}
  bool addTrainingDocument(Document&, int id) override {
    ids.push_back(id);
    return true;
  }
  bool trainModel() override { return true; }
  void saveRuntimeModelTo(std::ostream&) override {}
  void loadRuntimeModelFrom(std::istream&) override {}
  ModelStatus getModelStatus() override { return {}; }
  void clearTemporaryStorage() override {}

  std::vector<int> ids;

 private:
  std::map<std::wstring, Script>& scripts_;
  std::wstring section_;
};

// Builds scripted engines for the type "Scripted", and the library's for the others.
class ScriptedMultiEngine : public MultiExtractionEngine {
 public:
  std::map<std::wstring, Script> scripts;

 protected:
  std::unique_ptr<ExtractionEngine> createEngine(const std::wstring& type) override {
    if (type == L"Scripted") return std::make_unique<ScriptedEngine>(scripts);
    return MultiExtractionEngine::createEngine(type);
  }
};

Field field(int page, Rectangle rectangle, std::wstring label, std::wstring value,
            float confidence = 1.0f) {
  return Field(0, page, rectangle, std::move(label), std::move(value), confidence, 0.0f);
}

// Scripted engines One, Two, CardA and CardB, and a multi section "Bad.Name".
Configuration multiConfiguration(std::vector<std::wstring> engines, bool qualify = false) {
  std::string sections =
      "<Section name='Bad'><Section name='Name'>"
      "<Parm name='Debug' type='bool' value='no'/></Section></Section>";
  for (const char* name : {"One", "Two", "CardA", "CardB"}) {
    sections += std::string("<Section name='") + name +
                "'><Parm name='EngineType' type='string' value='Scripted'/></Section>";
  }
  Configuration configuration = exampleConfiguration(sections);
  configuration.setWStringValues(L"X.ExtractionEngines", engines);
  configuration.setBoolValue(L"X.FullyQualifyLabels", qualify);
  return configuration;
}

Document twoPages() {
  Document document;
  document.addPage(0, 1000, 1000);
  document.addPage(1, 1000, 1000);
  document.addElement(0, Rectangle(1, 1, 9, 9), L"word");
  return document;
}

std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(MultiEngine, MergesTheEnginesFields) {
  const Rectangle a(10, 10, 50, 20), corner(50, 20, 80, 30), apart(200, 200, 300, 300);
  const struct {
    const char* name;
    std::vector<Field> first, second;
    std::vector<std::string> merged;
  } cases[] = {
      {"corner touching, page 0",
       {field(0, a, L"A", L"a")},
       {field(0, corner, L"B", L"b")},
       {"A=a"}},
      {"corner touching, page 1",
       {field(0, a, L"A", L"a")},
       {field(1, corner, L"B", L"b")},
       {"A=a", "B=b"}},
      {"one engine overlapping",
       {field(0, a, L"A", L"a"), field(0, a, L"B", L"b")},
       {},
       {"A=a", "B=b"}},
      {"single instance",
       {field(0, a, L"Number", L"1", 0.5f), field(0, a, L"Number", L"2", 0.9f),
        field(0, a, L"Other", L"o"), field(0, a, L"Number", L"3", 0.9f)},
       {},
       {"Other=o", "Number=2"}},
      {"nationality",
       {field(0, a, L"Nationality", L"Nationality: GBR"), field(0, a, L"Nationality", L": GBR"),
        field(0, a, L"Nationality", L"Nationality :  GBR"), field(0, a, L"Nationality", L"GBR: UK"),
        field(0, a, L"Nationality2", L": GBR"), field(0, a, L"Nationality", L":")},
       {field(0, apart, L"Nationality", L"Nationality:")},
       {"Nationality=GBR", "Nationality=GBR", "Nationality= GBR", "Nationality=GBR: UK",
        "Nationality2=: GBR", "Nationality=", "Nationality="}},
  };
  for (const auto& c : cases) {
    ScriptedMultiEngine engine;
    engine.scripts[L"One"].fields = c.first;
    engine.scripts[L"Two"].fields = c.second;
    Configuration configuration = multiConfiguration({L"One", L"Two"});
    engine.initialize(configuration, L"X");
    Document document = twoPages();
    document.addField(0, apart, L"Old", L"old", 1.0f);
    EXPECT_TRUE(engine.extract(document));
    EXPECT_EQ(fieldTexts(document), c.merged) << c.name;
  }
}

TEST(MultiEngine, QualifiesLabelsWithTheEngine) {
  ScriptedMultiEngine engine;
  engine.scripts[L"CardA"].fields = {field(0, Rectangle(1, 1, 5, 5), L"Number", L"1")};
  engine.scripts[L"CardB"].fields = {field(0, Rectangle(10, 10, 15, 15), L"Number", L"2")};
  Configuration configuration = multiConfiguration({L"CardA", L"CardB"}, true);
  engine.initialize(configuration, L"X");
  Document document = twoPages();
  EXPECT_TRUE(engine.extract(document));
  EXPECT_EQ(fieldTexts(document), (std::vector<std::string>{"CardA:Number=1", "CardB:Number=2"}));
}

TEST(MultiEngine, KeepsTheFieldsWhenAnEngineRefusesOrFails) {
  for (const bool throws : {false, true}) {
    ScriptedMultiEngine engine;
    engine.scripts[L"One"].fields = {field(0, Rectangle(1, 1, 5, 5), L"A", L"a")};
    engine.scripts[L"Two"] = {{field(0, Rectangle(10, 10, 15, 15), L"B", L"b")}, false, throws};
    Configuration configuration = multiConfiguration({L"One", L"Two"});
    engine.initialize(configuration, L"X");
    Document document = twoPages();
    document.addField(1, Rectangle(1, 1, 2, 2), L"Old", L"old", 1.0f);
    if (throws) {
      EXPECT_EQ(errorOf([&] { engine.extract(document); }), "scripted failure");
    } else {
      EXPECT_FALSE(engine.extract(document));
    }
    EXPECT_EQ(fieldTexts(document), std::vector<std::string>{"Old=old"});
  }
}

TEST(MultiEngine, RefusesInvalidElementsUnlessEveryEngineLearns) {
  Configuration configuration = multiConfiguration({L"Card"});
  MultiExtractionEngine engine;
  engine.initialize(configuration, L"X");
  Document document = cardPage({{L"4111", 100, 100, 0, 30}});
  document.addField(0, Rectangle(1, 1, 2, 2), L"Old", L"old", 1.0f);
  EXPECT_FALSE(engine.extract(document));
  EXPECT_EQ(fieldTexts(document), std::vector<std::string>{"Old=old"});
}

TEST(MultiEngine, WithoutEngines) {
  Configuration configuration = multiConfiguration({});
  MultiExtractionEngine engine;
  engine.initialize(configuration, L"X");
  Document document = twoPages();
  document.addField(0, Rectangle(1, 1, 2, 2), L"Old", L"old", 1.0f);
  EXPECT_TRUE(engine.extract(document));
  EXPECT_TRUE(document.getFields().empty());
  const auto status = engine.getModelStatus();
  EXPECT_FALSE(status.isReady || status.isTrainable || status.hasUntrainedDocuments ||
               status.isRuntimeOnlyFullModel);
  EXPECT_EQ(status.engineType + status.modelName + status.modelVersion, L"N/AN/AN/A");
  EXPECT_TRUE(status.fieldNames.empty());
  EXPECT_FALSE(engine.trainModel());
}

TEST(MultiEngine, RefusesBadConfigurations) {
  const struct {
    std::wstring section;
    std::vector<std::wstring> engines;
    std::wstring type;
    std::string error;
  } cases[] = {
      {L"Bad.Name",
       {L"Card"},
       L"",
       "[04002] Section name characters must be alphanumeric or underscore."},
      {L"X",
       {L"Card", L"Card"},
       L"",
       "[04030] MultiExtractionEngine: Configured engine names must be unique"},
      {L"X", {L"Card"}, L"Foo", "[04029] Engine type not supported"},
  };
  for (const auto& c : cases) {
    Configuration configuration = multiConfiguration(c.engines);
    if (!c.type.empty()) configuration.setWStringValue(L"Card.EngineType", c.type);
    MultiExtractionEngine engine;
    EXPECT_EQ(errorOf([&] { engine.initialize(configuration, c.section); }), c.error);
  }
  MultiExtractionEngine engine;
  EXPECT_EQ(errorOf([&] { MultiExtractionEngine copy(engine); }),
            "[04027] Copy construction not supported for MultiExtractionEngine");
  EXPECT_EQ(errorOf([&] { engine = engine; }),
            "[04028] Assignment not supported for MultiExtractionEngine");
}

TEST(MultiEngine, MasksCardNumbersInItsLog) {
  test_support::TempFolder folder;
  Configuration configuration = multiConfiguration({L"Card"});
  configuration.setBoolValue(L"X.Debug", true);
  configuration.setBoolValue(L"Card.Debug", true);
  configuration.setStringValue(L"X.DebugFile", folder.file("x.log"));
  configuration.setStringValue(L"Card.DebugFile", folder.file("x.log"));
  {
    MultiExtractionEngine engine;
    engine.initialize(configuration, L"X");
    // A second initialisation reopens the log.
    engine.initialize(configuration, L"X");
    Document document = cardPage({{L"4111", 100, 100, 60, 30},
                                  {L"1111", 180, 100, 60, 30},
                                  {L"1111", 260, 100, 60, 30},
                                  {L"1111", 340, 100, 60, 30}});
    EXPECT_TRUE(engine.extract(document));
    EXPECT_TRUE(engine.extract(document));  // a second run discards nothing of the first
  }
  std::stringstream log;
  log << std::ifstream(folder.file("x.log")).rdbuf();
  EXPECT_NE(log.str().find("  [X] Initializing\n"), std::string::npos);
  EXPECT_NE(log.str().find("************1111"), std::string::npos);
  EXPECT_EQ(log.str().find("4111111111111111"), std::string::npos);

  // An unopenable log fails nothing.
  configuration.setStringValue(L"X.DebugFile", folder.file("missing/x.log"));
  configuration.setStringValue(L"Card.DebugFile", folder.file("missing/x.log"));
  MultiExtractionEngine engine;
  engine.initialize(configuration, L"X");
  Document document = twoPages();
  EXPECT_TRUE(engine.extract(document));
}

TEST(MultiEngine, TrainingCacheFileAndIds) {
  test_support::TempFolder folder;
  Configuration configuration = multiConfiguration({L"One"});
  configuration.setStringValue(L"X.Models.ModelPath", folder.file("models"));
  configuration.setStringValue(L"X.Models.ModelFile", "cache.db");
  ScriptedMultiEngine engine;
  engine.initialize(configuration, L"X");
  Document document = twoPages();
  EXPECT_FALSE(engine.addTrainingDocument(document, -1));  // before the cache is open
  engine.initializeTraining(false, false);
  EXPECT_TRUE(std::filesystem::exists(folder.file("models\\cache.db")));
  EXPECT_TRUE(engine.addTrainingDocument(document, -1));
  EXPECT_EQ(errorOf([&] { engine.addTrainingDocument(document, 5); }),
            "[04032] Explicit document ID not supported for MultiExtractionEngine");
  Document invalid = cardPage({{L"x", 5, 5, 0, 0}});
  EXPECT_FALSE(engine.addTrainingDocument(invalid, 5));
  EXPECT_TRUE(engine.trainModel());
}

// The cache keeps its last documents, and with size 0 only the next id.
TEST(MultiEngineCache, PrunesAndContinuesIds) {
  test_support::TempFolder folder;
  const std::string path = folder.file("cache.db");
  for (const int size : {3, 0, -1}) {
    MultiExtractionEngineSerializer cache;
    cache.setEngineName("Cards" + std::to_string(size + 1));
    cache.setCacheSize(size);
    EXPECT_EQ(cache.saveTrainingDocumentToDB(twoPages()), -1);
    cache.openDB(path);
    cache.initTrainingDocumentCache(true);
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(cache.saveTrainingDocumentToDB(twoPages()));
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    const std::size_t kept = size == 3 ? 4 : 8;
    EXPECT_EQ(cache.getDocumentIds().size(), kept);
    EXPECT_EQ(cache.getDocumentIds().front(), 8 - static_cast<int>(kept));
    cache.closeDB();
    MultiExtractionEngineSerializer reopened(cache);
    EXPECT_FALSE(reopened.getIsDbOpen());
    reopened.openDB(path);
    reopened.initTrainingDocumentCache(false);
    EXPECT_EQ(reopened.getNextDocumentID(), 8) << size;
  }
  MultiExtractionEngineSerializer unknown;
  EXPECT_EQ(unknown.getDocumentsTableName(), "UnknownMultiEngine_Documents_Table");
  EXPECT_THROW(unknown.openDB(folder.file("no/such/folder.db")), std::runtime_error);
  EXPECT_FALSE(unknown.getIsDbOpen());
  EXPECT_EQ(stripNationalityPrefix(L"Nationality:"), L"");
}

// Runs one statement on the file from a connection of its own, as another program would.
void runOnFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Keeping the last id replaces the table's rows all or nothing: a refused insert leaves the id
// that was kept before, the cache closes anyway, and only an explicit close reports the failure.
TEST(MultiEngineCache, AFailedCloseKeepsTheIdKeptBefore) {
  test_support::TempFolder folder;
  const std::string path = folder.file("cache.db");
  // Opens the cache, adds documents and closes it, explicitly or by its destructor; answers the
  // id that the reopened cache gave first.
  const auto session = [&](int documents, bool closeExplicitly) {
    MultiExtractionEngineSerializer cache;
    cache.setEngineName("Cards");
    cache.setCacheSize(0);
    cache.openDB(path);
    cache.initTrainingDocumentCache(false);
    const int first = cache.getNextDocumentID();
    for (int i = 0; i < documents; ++i) cache.saveTrainingDocumentToDB(twoPages());
    if (closeExplicitly) {
      EXPECT_THROW(cache.closeDB(), std::runtime_error);
      EXPECT_FALSE(cache.getIsDbOpen());
    }
    return first;
  };
  const auto keeps = [&](int documents) {
    MultiExtractionEngineSerializer cache;
    cache.setEngineName("Cards");
    cache.setCacheSize(0);
    cache.openDB(path);
    cache.initTrainingDocumentCache(false);
    for (int i = 0; i < documents; ++i) cache.saveTrainingDocumentToDB(twoPages());
    cache.closeDB();
  };
  keeps(3);  // the table keeps id 2
  runOnFile(path,
            "create trigger refuse before insert on Cards_Documents_Table "
            "begin select raise(abort, 'disk full'); end");
  EXPECT_EQ(session(2, true), 3);
  EXPECT_EQ(session(1, false), 3);  // the destructor's close fails too, silently
  runOnFile(path, "drop trigger refuse");
  EXPECT_EQ(session(0, false), 3);
}

}  // namespace

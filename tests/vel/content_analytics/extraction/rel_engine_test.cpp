/*
 * Trains the engine on generated forms and checks what it extracts from an unseen one, either
 * through the multi engine over section X or directly on section R. The configuration ties both
 * sections to one temporary folder, so a model trained by one engine object can be loaded by
 * another. A training run goes through initializeTraining, addTrainingDocument and trainModel in
 * that order. The other tests cover streamed and compact models, refused settings and documents
 * that cannot be stored or labelled.
 */
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_folder.h"
#include "tests/vel/content_analytics/extraction/rel_forms.h"
#include "vel/content_analytics/extraction/multi/multi_extraction_engine.h"

namespace {

using namespace extraction_test;
using tavex::vel::content_analytics::extraction::MultiExtractionEngine;
using tavex::vel::content_analytics::extraction::RELExtractionEngine;

// Gives the message of a standard exception, or empty text if the call returns normally. Comparing
// with a nonempty message therefore also proves that the call threw; an exception of another kind
// passes through and fails the test.
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The multi section X over the REL section R, both keeping their files in the folder. The multi
// engine joins its path and file with a backslash, so its cache is the folder's file
// "multi\cache.db".
Configuration relConfiguration(const test_support::TempFolder& folder,
                               const std::wstring& trainer = L"Primal",
                               const std::string& modelFile = "fields.db") {
  Configuration configuration = exampleConfiguration();
  // X runs R as its one engine, so its results come from the REL section alone.
  configuration.setWStringValues(L"X.ExtractionEngines", std::vector<std::wstring>{L"R"});
  configuration.setStringValue(L"X.Models.ModelPath", folder.file("multi"));
  configuration.setStringValue(L"R.Models.ModelPath", folder.path());
  configuration.setStringValue(L"R.Models.ModelFile", modelFile);
  configuration.setWStringValue(L"R.Classification.Trainer", trainer);
  return configuration;
}

// The form is unlabelled, so the fields it ends up with were added by the engine. Its grid words
// start with "Other" instead of the "L" used in training, which means that a model leaning on the
// exact grid words would fail here.
std::vector<std::string> extractWith(
    tavex::vel::content_analytics::extraction::ExtractionEngine& engine) {
  Document unseen = relForm(77, false, L"Other");
  EXPECT_TRUE(engine.extract(unseen));
  return fieldTexts(unseen);
}

// Seed 77 makes the words J77, S77 and D77. The multi engine puts the section name before each
// field name, as in "R:Name"; an engine used directly gives the bare name.
const std::vector<std::string> kUnseenFields{"R:Name=J77 S77", "R:Date=D77"};
const std::vector<std::string> kUnseenRelFields{"Name=J77 S77", "Date=D77"};

// Uses the seeds 1 to the number of documents, so with the default of ten neither seed 77 nor seed
// 50 is among them. The id -1 leaves the numbering to the store.
void train(MultiExtractionEngine& engine, int documents = 10) {
  engine.initializeTraining(true, false);
  for (int i = 0; i < documents; ++i) {
    Document form = relForm(static_cast<unsigned>(i + 1), true);
    EXPECT_TRUE(engine.addTrainingDocument(form, -1));
  }
  EXPECT_TRUE(engine.trainModel());
}

TEST(RELEngine, TrainsWithEachTrainerAndLabelsUnseenForms) {
  for (const std::wstring trainer : {L"MED", L"Primal", L"L2D"}) {
    SCOPED_TRACE(tavex::jnx::utilities::Io::toUTF8(trainer));
    // A new folder for each trainer keeps the model of the previous one from being loaded, which
    // would break the check below that the engine is not ready yet.
    test_support::TempFolder folder;
    Configuration configuration = relConfiguration(folder, trainer);
    MultiExtractionEngine engine;
    engine.initialize(configuration, L"X");
    EXPECT_FALSE(engine.getModelStatus().isReady);
    train(engine);
    auto status = engine.getModelStatus();
    EXPECT_TRUE(status.isReady && status.isTrainable);
    EXPECT_FALSE(status.hasUntrainedDocuments || status.isRuntimeOnlyFullModel);
    EXPECT_EQ(status.modelName, L"R");
    EXPECT_EQ(status.modelVersion, L"1.0.0");
    EXPECT_EQ(extractWith(engine), kUnseenFields);

    // Opens a second round on the trained engine. One more document without another trainModel
    // call is enough to raise the untrained flag.
    engine.initializeTraining(false, false);
    Document more = relForm(50, true);
    EXPECT_TRUE(engine.addTrainingDocument(more, -1));
    EXPECT_TRUE(engine.getModelStatus().hasUntrainedDocuments);

    // A second engine object has only the files to go by, so equal results show that the model was
    // stored and that the pending document did not disturb it.
    MultiExtractionEngine fresh;
    fresh.initialize(configuration, L"X");
    EXPECT_EQ(extractWith(fresh), kUnseenFields);
  }
}

TEST(RELEngine, RuntimeStreamsAndCompactModels) {
  test_support::TempFolder folder;
  Configuration configuration = relConfiguration(folder);
  MultiExtractionEngine engine;
  engine.initialize(configuration, L"X");
  train(engine);
  std::stringstream stream;
  engine.saveRuntimeModelTo(stream);
  EXPECT_EQ(stream.str().rfind("12345\n", 0), 0u);

  // Points to a model file that was never trained, so whatever this engine extracts must come from
  // the stream. The stream was written by the multi engine and is read here by a REL engine
  // directly.
  Configuration empty = relConfiguration(folder, L"Primal", "other.db");
  RELExtractionEngine streamed;
  streamed.initialize(empty, L"R");
  streamed.loadRuntimeModelFrom(stream);
  EXPECT_EQ(extractWith(streamed), kUnseenRelFields);
  EXPECT_TRUE(streamed.getModelStatus().isRuntimeOnlyFullModel);
  // A model loaded from a stream can label, but it can be neither trained further nor saved again
  // as a runtime model.
  EXPECT_EQ(errorOf([&] { streamed.trainModel(); }),
            "[04038] Runtime-only models cannot be trained");
  EXPECT_EQ(errorOf([&] { streamed.saveRuntimeModelTo(stream); }),
            "[04040] RELExtractionEngine - invalid call to saveRuntimeModelTo");

  // A stream with another first line than 12345 is ignored without an exception, and the model
  // loaded before stays in use.
  std::stringstream wrong("54321\nwhatever");
  streamed.loadRuntimeModelFrom(wrong);
  EXPECT_EQ(extractWith(streamed), kUnseenRelFields);

  // The compact file beside the database, read by an engine of its own.
  RELExtractionEngine source;
  source.initialize(configuration, L"R");
  auto& store = source.getSerializer();
  // The compact file is made from the model in the database, so the database has to be open for
  // the two calls. A target folder that does not exist gives false, not an exception.
  store.openDB(folder.file("fields.db"));
  EXPECT_TRUE(store.writeCompactModelFromDB(folder.file("fields.cmp")));
  EXPECT_FALSE(store.writeCompactModelFromDB(folder.file("missing/fields.cmp")));
  store.closeDB();
  Configuration compact = relConfiguration(folder, L"Primal", "fields.cmp");
  RELExtractionEngine reader;
  reader.initialize(compact, L"R");
  EXPECT_EQ(extractWith(reader), kUnseenRelFields);
  // A compact model already refuses the start of training. Unlike the streamed model above, it
  // does not report itself as a runtime-only full model.
  EXPECT_EQ(errorOf([&] { reader.initializeTraining(false, false); }),
            "[04038] Runtime-only models cannot be trained");
  const auto status = reader.getModelStatus();
  EXPECT_TRUE(status.isReady && !status.isTrainable && !status.isRuntimeOnlyFullModel);

  // A copy labels as its source, with the same feature heights.
  RELExtractionEngine copy(source);
  EXPECT_EQ(copy.getFeatureExtractor().getMaxFieldHeight(), 40.0f);
  EXPECT_EQ(extractWith(copy), kUnseenRelFields);
}

TEST(RELEngine, ModelNames) {
  // A name splits only if it has exactly two bars. One bar or three give empty text for all three
  // parts, while a part may itself be empty: "||1.0.0" still yields its version.
  const struct {
    std::string name, section, type, version;
  } cases[] = {{"Invoices|RELExtractionEngine|1.0.0", "Invoices", "RELExtractionEngine", "1.0.0"},
               {"a|b", "", "", ""},
               {"a|b|c|d", "", "", ""},
               {"||1.0.0", "", "", "1.0.0"},
               {"EmptyModel", "", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(RELExtractionEngine::decodeModelName_Name(c.name), c.section);
    EXPECT_EQ(RELExtractionEngine::decodeModelName_Type(c.name), c.type);
    EXPECT_EQ(RELExtractionEngine::decodeModelName_Version(c.name), c.version);
  }
}

TEST(RELEngine, RefusesBadSettings) {
  test_support::TempFolder folder;
  // Trainer names are case-sensitive: "med" is refused where "MED" is accepted.
  Configuration configuration = relConfiguration(folder, L"med");
  RELExtractionEngine engine;
  EXPECT_EQ(errorOf([&] { engine.initialize(configuration, L"R"); }),
            "[04005] Bad trainer type. (med)");
  configuration.setWStringValue(L"R.EngineType", L"NECCExtractionEngine");
  // The trainer is still the bad "med" here, so this message also shows that the engine type is
  // checked before the trainer.
  EXPECT_EQ(errorOf([&] { engine.initialize(configuration, L"R"); }),
            "[04036] Extraction type must be RELExtractionEngine");
  // Without a model it adds nothing, even to a document that it would refuse.
  configuration.setWStringValue(L"R.EngineType", L"RELExtractionEngine");
  configuration.setWStringValue(L"R.Classification.Trainer", L"MED");
  engine.initialize(configuration, L"R");
  Document invalid = cardPage({{L"x", 5, 5, 0, 10}});
  EXPECT_TRUE(engine.extract(invalid));
  EXPECT_TRUE(invalid.getFields().empty());
}

TEST(RELEngine, ALabelWithoutPositivesKeepsTheDocumentsUntrained) {
  test_support::TempFolder folder;
  Configuration configuration = relConfiguration(folder);
  // The forms label Name and Date, so the field "Nothing" never gets a positive example. Training
  // then returns false and leaves the document marked as untrained.
  configuration.setWStringValues(L"R.FieldNames", std::vector<std::wstring>{L"Name", L"Nothing"});
  RELExtractionEngine engine;
  engine.initialize(configuration, L"R");
  engine.initializeTraining(true, false);
  Document form = relForm(1, true);
  EXPECT_TRUE(engine.addTrainingDocument(form, -1));
  EXPECT_FALSE(engine.trainModel());
  EXPECT_TRUE(engine.getModelStatus().hasUntrainedDocuments);
  Document empty;
  empty.addPage(0, 100, 100);
  EXPECT_FALSE(engine.addTrainingDocument(empty, -1));  // nothing to store
  std::stringstream stream;
  engine.saveRuntimeModelTo(stream);  // the open training database stays open
  EXPECT_TRUE(engine.addTrainingDocument(form, -1));
  // The form took id 0 and, added again, id 1: the same content may be stored twice, and the empty
  // document in between used up no id.
  EXPECT_EQ(engine.getSerializer().getDocumentIds(), (std::vector<int>{0, 1}));
}

TEST(RELEngine, TheInvalidDocumentOfAnEngineWithAModel) {
  test_support::TempFolder folder;
  Configuration configuration = relConfiguration(folder);
  MultiExtractionEngine engine;
  engine.initialize(configuration, L"X");
  train(engine, 3);
  Document document = relForm(5, false);
  // Left and right are both 10, so the word has no width, which makes the document invalid once
  // there is a model to apply.
  document.addElement(0, Rectangle(10, 10, 10, 20), L"zero");
  document.addField(0, Rectangle(1, 1, 2, 2), L"Old", L"old", 1.0f);
  EXPECT_FALSE(engine.extract(document));
  // The refused document keeps the field it came with, so a failed extraction neither clears old
  // fields nor leaves partial results.
  EXPECT_EQ(fieldTexts(document), std::vector<std::string>{"Old=old"});
}

}  // namespace

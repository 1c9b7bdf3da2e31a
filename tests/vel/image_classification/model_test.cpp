/*
 * Checks the classifier's model: its class names and ids, its XML text, its saved training
 * examples and its rows in a database. Models are built in memory, written by the serializer and
 * read back, so a test covers both directions at once. The damaged inputs are made by editing text
 * that the serializer has just written, which ties the search strings to its exact output. Ids are
 * given out from 0 in the order in which classes are added, and the tests depend on that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/image_classification/model_serializer.h"

namespace tavex::jnx::image_classification::native {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using vel::classification::svm::BinaryModel;

// Classes named in `names`, each with a one-weight model over four features.
Model modelOf(std::initializer_list<std::wstring> names) {
  // The order of the names fixes the ids, and the weight of class i sits at index i. As the
  // vectors have four places, at most four names may be passed.
  Model model;
  MultiModel multi;
  multi.setName("pages");
  for (const std::wstring& name : names) {
    model.addClass(name);
    BinaryModel binary;
    FeatureVector weights(4);
    weights.insert_element(model.getNumberOfClasses() - 1, 1.0f);
    binary.getSupportVectors().emplace_back(1.0f, weights);
    multi.getBinaryModels().push_back(binary);
  }
  model.setModel(multi);
  return model;
}

std::string textOf(const Model& model) {
  std::ostringstream out;
  ModelSerializer().serialize(model, out);
  return out.str();
}

// Taking the text by value hands the serializer a writable buffer of its own and leaves the
// caller's string as it was.
Model readText(std::string text) { return ModelSerializer().deserialize(text.data()); }

TEST(ClassifierModelTest, NamesRoundTripInNameOrder) {
  // The third name holds characters that XML must escape and letters outside ASCII, so a fault in
  // escaping or encoding would change it on the way back.
  const Model model = modelOf({L"Invoice", L"Check", L"A&B <\"\u00e9\u4e2d\">"});
  const std::string text = textOf(model);
  // Entries are written in the order of the names, not of the ids: Check has id 1 and still
  // precedes Invoice with id 0.
  EXPECT_LT(text.find("Key=\"Check\" Value=\"1\""), text.find("Key=\"Invoice\" Value=\"0\""));
  EXPECT_THAT(text, HasSubstr("<nameCategoryMapSize value=\"3\"/>"));
  const Model back = readText(text);
  EXPECT_EQ(back.getNumberOfClasses(), 3u);
  EXPECT_EQ(back.getClassName(2), L"A&B <\"\u00e9\u4e2d\">");
  EXPECT_EQ(back.getClassId(L"Check"), 1u);
  EXPECT_EQ(back.getModel().getBinaryModels().size(), 3u);
  // Ids run from 0 to 2, so 3 is the first undefined one.
  EXPECT_THAT([&] { back.getClassName(3); },
              ThrowsMessage<std::runtime_error>("Undefined class Id"));
}

TEST(ClassifierModelTest, TheMapDecidesTheClasses) {
  std::string text = textOf(modelOf({L"A", L"B"}));
  // The nine characters are the whole attribute text. The declared size now claims five classes,
  // but the two map entries decide.
  text.replace(text.find("value=\"2\""), 9, "value=\"5\"");
  EXPECT_EQ(readText(text).getNumberOfClasses(), 2u);

  // A wrong element name is reported together with the expected one, while a missing attribute
  // gives the general message.
  const struct {
    std::string from, to, failure;
  } cases[] = {
      {"<Model name", "<Models name", "Expected node 'Model', but got \"Models'"},
      {" Value=\"0\"", "", "XML for model wrong"},
      {"Key=\"A\"", "Kee=\"A\"", "XML for model wrong"},
      {"<Model name=\"model\">", "<Model>", "XML for model wrong"},
      {"<NameCategoryMap>", "<CategoryMap>",
       "Expected node 'NameCategoryMap', but got \"CategoryMap'"},
  };
  for (const auto& c : cases) {
    std::string changed = textOf(modelOf({L"A", L"B"}));
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    // The closing tag, 18 characters long, is renamed too, so that the pair still matches and only
    // its name is wrong.
    if (c.from == "<NameCategoryMap>")
      changed.replace(changed.find("</NameCategoryMap>"), 18, "</CategoryMap>");
    EXPECT_THAT([&] { readText(changed); }, ThrowsMessage<std::runtime_error>(c.failure)) << c.to;
  }
  // A model without classes is written, but its multi-class model has no name to read back.
  EXPECT_THAT([] { readText(textOf(Model())); },
              ThrowsMessage<std::runtime_error>("[01020] XML for model wrong."));
  std::istringstream failed;
  failed.setstate(std::ios::failbit);
  EXPECT_THAT([&] { ModelSerializer().deserialize(failed); },
              ThrowsMessage<std::runtime_error>("SVM: XML for multi model wrong"));
}

TEST(ClassifierModelTest, SavedExamplesAreASampleWithoutRepetition) {
  Model model;
  EXPECT_EQ(model.addClass(L"A"), 0u);
  EXPECT_EQ(model.addClass(L"B"), 1u);
  EXPECT_THAT([&] { model.addClass(L"A"); },
              ThrowsMessage<std::runtime_error>("duplicate class name"));
  // The single value serves as a tag by which an example can be recognised after sampling.
  auto example = [](float tag) {
    FeatureVector x(1);
    x.insert_element(0, tag);
    return x;
  };
  std::vector<FeatureVector> examples;
  std::vector<float> labels;
  for (int i = 0; i < 80; ++i) {
    examples.push_back(example(static_cast<float>(i)));
    labels.push_back(1.9f);  // class 1
  }
  examples.push_back(example(-1.0f));
  labels.push_back(-1.0f);  // names no class
  model.updateSavedExamples(examples, labels, 100);
  // All 80 fit under the limit of 100, and the example with the negative label was dropped.
  EXPECT_EQ(model.getSavedExamples(1).size(), 80u);
  EXPECT_TRUE(model.getSavedExamples(0).empty());

  // The 40 new tags continue from 80, so with the 80 saved ones there are 120 different candidates
  // for 100 places.
  examples.clear();
  labels.assign(40, 1.0f);
  for (int i = 80; i < 120; ++i) examples.push_back(example(static_cast<float>(i)));
  model.updateSavedExamples(examples, labels, 100);
  std::set<float> distinct;
  for (const FeatureVector& x : model.getSavedExamples(1)) distinct.insert(x(0));
  EXPECT_EQ(model.getSavedExamples(1).size(), 100u);
  // As many distinct tags as examples means that none was drawn twice.
  EXPECT_EQ(distinct.size(), 100u);
  // A limit of 0 empties the store even when no new examples are passed.
  model.updateSavedExamples({}, {}, 0);
  EXPECT_TRUE(model.getSavedExamples(1).empty());
  // Clearing removes the classes as well, so id 0 is no longer legal.
  model.clear();
  EXPECT_THAT([&] { model.getSavedExamples(0); },
              ThrowsMessage<std::runtime_error>("illegal class id"));
}

TEST(ClassifierModelTest, RowsReplaceTheModelOfAnId) {
  sqlite::native::SQLiteWrapper db;
  ASSERT_TRUE(db.Open(":memory:"));
  ModelSerializer serializer;
  serializer.serialize(modelOf({L"A"}), db, "models", 3);
  // The second model goes to the same id and replaces the first. Reading id 3 then gives two
  // classes, not one.
  serializer.serialize(modelOf({L"A", L"B"}), db, "models", 3);
  EXPECT_EQ(serializer.deserialize(db, "models", 3).getNumberOfClasses(), 2u);
  EXPECT_THAT([&] { serializer.deserialize(db, "models", 4); },
              ThrowsMessage<std::runtime_error>("Model store: no model with id 4 in table models"));
}

}  // namespace
}  // namespace tavex::jnx::image_classification::native

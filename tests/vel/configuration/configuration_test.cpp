#include "vel/configuration/configuration.h"

#include <gmock/gmock.h>

#include "jnx/utilities/io.h"
#include "tests/support/temp_folder.h"
#include "vel/configuration/configuration_writer.h"
#include "vel/configuration/keys.h"
#include "vel/configuration/tree.h"

namespace tavex::vel::configuration {
namespace {

using jnx::utilities::Io;
using testing::ElementsAre;

auto Raises(const std::string& text) {
  return testing::ThrowsMessage<std::runtime_error>(testing::StartsWith(text));
}

class ConfigurationTest : public testing::Test {
 protected:
  ConfigurationTest() {
    config.loadFromString(
        LR"(<!--first--><C><Section name="A">
      <Parm name="Text" type="string" value=" &#233;&lt;ж "/>
      <Parm name="Text" type="string" value="second"/>
      <Parm name="Blank" type="string" value=" "/>
      <Parm name="Body">  two   words </Parm>
      <Parm name="Int" type="int" value=" 12px"/>
      <Parm name="Float" type="float" value="0.1"/>
      <Parm name="Middle" type="int" value="5" inherit="A.Int"/>
      <Parm name="Far" inherit="A.Middle"/>
      <Parm name="Lost" inherit="A.Nowhere"/>
      <List name="Flags"><P value="yes"/><P value="Yes"/><!--c--><P value="YES"/><P>true</P></List>
      <List name="Ints"><P type="int" value="1"/><P inherit="A.Int"/><P type="int" value="3"/></List>
      <List name="Broken"><P value="x"/><P inherit="A.Nowhere"/></List>
    </Section></C>)");
  }

  Configuration config;
};

TEST_F(ConfigurationTest, ReadsValuesByPath) {
  EXPECT_EQ(config.getWStringValue(L".A..Text."), L"é<ж");
  EXPECT_EQ(config.getStringValue(L"A.Text"), "é<ж");
  EXPECT_EQ(config.getStringValue(L"A.Blank"), " ");
  EXPECT_EQ(config.getStringValue(L"A.Body"), "two words");
  EXPECT_EQ(config.getIntValue(L"A.Int"), 12);
  EXPECT_EQ(config.getIntValue(L"A.Body"), 0);
  double number = 0;
  EXPECT_TRUE(config.tryGetDoubleValue(L"A.Float", number));
  EXPECT_EQ(number, 0.1f);
  EXPECT_FALSE(config.tryGetDoubleValue(L"A.float", number));
  EXPECT_EQ(number, 0.1f);
  EXPECT_THAT([&] { config.getBoolValue(L"A.é"); },
              Raises("[03004] Configuration path not found. (A.é)"));
  EXPECT_THAT([] { Configuration().getNames(L""); }, Raises("[03004]"));
}

TEST_F(ConfigurationTest, InheritsForOneStep) {
  EXPECT_EQ(config.getIntValue(L"A.Middle"), 12);
  EXPECT_EQ(config.getIntValue(L"A.Far"), 5);
  int value = 0;
  EXPECT_THAT([&] { config.tryGetIntValue(L"A.Lost", value); },
              Raises("[03005] Inherited configuration path not found. (A.Lost)"));
}

TEST_F(ConfigurationTest, ReadsLists) {
  EXPECT_THAT(config.getBoolValues(L"A.Flags"), ElementsAre(true, true, false, false));
  EXPECT_THAT(config.getNames(L"A.Broken"), ElementsAre(L"__notfound__", L"__notfound__"));

  std::vector<int> replaced = {9};
  EXPECT_TRUE(config.tryGetIntValues(L"A.Ints", replaced));
  EXPECT_THAT([&] { config.tryGetIntValues(L"A.Broken", replaced); }, Raises("[03005]"));
  EXPECT_THAT(replaced, ElementsAre(1, 12, 3));

  std::vector<std::wstring> appended = {L"old"};
  EXPECT_THAT([&] { config.tryGetWStringValues(L"A.Broken", appended); }, Raises("[03005]"));
  EXPECT_THAT(appended, ElementsAre(L"old", L"x"));
}

TEST_F(ConfigurationTest, ReportsTypes) {
  const std::tuple<std::wstring, bool, std::string, std::wstring> cases[] = {
      {L"", true, "Section", L""},       {L"A", true, "Section", L""},
      {L"A.Ints", true, "List", L""},    {L"A.Far", true, "int", L"5"},
      {L"A.Body", false, "", L""},       {L".", false, "", L""},
      {L"A.Lost", false, "old", L"old"},
  };
  for (const auto& expected : cases) {
    const std::wstring& path = std::get<0>(expected);
    std::string type = "old";
    std::wstring value = L"old";
    const bool found = config.getTypeAndValue(path, type, value);
    EXPECT_EQ(std::tie(path, found, type, value), expected);
  }
}

TEST_F(ConfigurationTest, SettersKeepTypesAndCreateNothing) {
  const Configuration copy = config;
  config.setFloatValue(L"A.Float", 0.5f);
  config.setStringValue(L"A.Body", "\xE9\xFF");
  config.setIntValue(L"A.Middle", -7);
  EXPECT_EQ(config.getStringValue(L"A.Float"), "0.500000");
  EXPECT_EQ(config.getStringValue(L"A.Body"), "\xE9\xFF");
  EXPECT_EQ(config.getIntValue(L"A.Middle"), 12);
  EXPECT_EQ(config.getIntValue(L"A.Far"), -7);
  EXPECT_EQ(copy.getIntValue(L"A.Far"), 5);
  EXPECT_THAT([&] { config.setIntValue(L"A.Float", 1); }, Raises("[03007]"));
  EXPECT_THAT([&] { config.setBoolValue(L"A.Body", true); }, Raises("[03007]"));
  EXPECT_THAT([&] { config.setIntValue(L"A.New", 1); }, Raises("[03004]"));
}

TEST_F(ConfigurationTest, ListsGrowShrinkAndWriteThrough) {
  config.setIntValues(L"A.Ints", {4, 5, 6, 7, 8});
  EXPECT_THAT(config.getIntValues(L"A.Ints"), ElementsAre(4, 5, 6, 7, 8));
  EXPECT_EQ(config.getIntValue(L"A.Int"), 5);
  EXPECT_THAT(Io::toUTF8(config.saveToString()),
              testing::HasSubstr(R"(<Parm type="int" value="8"/></List>)"));
  EXPECT_THAT([&] { config.setFloatValues(L"A.Ints", {1}); }, Raises("[03007]"));
  config.setIntValues(L"A.Ints", {});
  config.setBoolValues(L"A.Ints", {false, true});
  EXPECT_THAT(config.getBoolValues(L"A.Ints"), ElementsAre(false, true));
}

TEST_F(ConfigurationTest, SurvivesAFileAndEveryFailedLoad) {
  const test_support::TempFolder folder;
  const std::wstring saved = config.saveToString();
  const std::wstring path = Io::fromUTF8(folder.file("į.xml"));
  config.saveToFile(path);
  config.load(path);

  const std::string notLoaded = "[03002] The xml configuration file could not be loaded. (";
  EXPECT_THAT([&] { config.load(Io::fromUTF8(folder.write("bad", "<C><D"))); },
              Raises(notLoaded + notLoaded));
  EXPECT_THAT([&] { config.load(path + L"x"); }, Raises("[03001] File not found. ("));
  EXPECT_THAT([&] { config.saveToFile(L"/dev/full"); }, Raises("[03003]"));
  EXPECT_EQ(config.saveToString(), saved);
  EXPECT_EQ(Configuration().saveToString(), L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
}

TEST_F(ConfigurationTest, KeyTablesFillEachMemberWithItsTypeInOrder) {
  struct Record {
    std::wstring text;
    int number = 0;
    float share = 0;
    bool flag = true;
  };
  constexpr Key<Record> kKeys[] = {
      {L".Body", &Record::text},
      {L".Int", &Record::number},
      {L".Float", &Record::share},
      {L".Text", &Record::flag},
  };
  Record record;
  readKeys(config, L"A", kKeys, record);
  EXPECT_EQ(record.text, L"two words");
  EXPECT_EQ(record.number, 12);
  EXPECT_EQ(record.share, 0.1f);
  EXPECT_FALSE(record.flag);

  constexpr Key<Record> kMissing[] = {{L".Int", &Record::number}, {L".Nowhere", &Record::share}};
  record = {};
  EXPECT_THAT([&] { readKeys(config, L"A", kMissing, record); }, Raises("[03004]"));
  EXPECT_EQ(record.number, 12);
}

TEST(ConfigurationTree, ChangesOnlyWhatExists) {
  using Tree = Configuration::Tree;
  Tree tree;
  tree.read(R"(<!--c--><C><P name="A" value="1">text</P><!--d--></C>)");
  const Tree::Element& parameter = tree.elementAt(L"A");
  // What has no name, such as a comment, answers to the name of a missing one.
  EXPECT_EQ(Tree::findChildByName(*tree.findNodeByPath(L""), Tree::kNotFound)->first,
            "<xmlcomment>");
  EXPECT_TRUE(tree.setExistingAttribute(parameter, "value", "2"));
  EXPECT_FALSE(tree.setExistingAttribute(parameter, "type", "int"));
  EXPECT_EQ(Tree::getAttribute(parameter, "value"), "2");
  EXPECT_EQ(Tree::getAttribute(parameter, "type"), Tree::kNotFound);
  tree.setText(parameter, "new");
  EXPECT_EQ(Tree::getText(parameter), "new");
  EXPECT_THAT(tree.write(), testing::HasSubstr(R"(<P name="A" value="2">new</P>)"));

  const std::string set = " \t\r\n";
  for (const auto& [text, trimmed] :
       {std::pair{" \t x  y\r\n", "x  y"}, {"x", "x"}, {" \n", " \n"}}) {
    std::string changed = text;
    Tree::trim(changed, set);
    EXPECT_EQ(changed, trimmed);
  }
  std::wstring variables = L"${HOME}";
  Tree::resolveVariables(variables);
  EXPECT_EQ(variables, L"${HOME}");
}

TEST(ConfigurationWriter, NoTextCanChangeTheStructure) {
  const std::wstring hostile = L"é\"/><Parm name='X' value=\"&amp;";
  using enum ConfigurationWriter::Layout;
  for (const auto layout : {kOneLine, kIndented}) {
    const Configuration config = ConfigurationWriter(hostile, layout)
                                     .beginSection(L"A")
                                     .beginSection(L"B")
                                     .string(L"Text", hostile)
                                     .endSection()
                                     .flag(L"On", true)
                                     .integer(hostile, -3)
                                     .list(L"Items", {hostile, L""})
                                     .build();
    EXPECT_THAT(config.getNames(L"A"), ElementsAre(L"B", L"On", hostile, L"Items"));
    EXPECT_EQ(config.getWStringValue(L"A.B.Text"), hostile);
    EXPECT_TRUE(config.getBoolValue(L"A.On"));
    EXPECT_THAT(config.getWStringValues(L"A.Items"), ElementsAre(hostile, L""));
  }
}

}  // namespace
}  // namespace tavex::vel::configuration

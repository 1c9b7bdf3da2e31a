/*
 * Checks how fields read from a machine-readable zone are merged with those read from print. Zone
 * text is plain capitals, so accents have to be recovered from the spellings that plainFormsOf
 * lists. mergeFieldsInto changes its second document only, while mergeFields may exchange the two
 * so that the printed one becomes the target. Where both hold a label, restoring accents comes
 * before choosing by confidence. The last tests cover repeated labels and the removal of a field,
 * after which stored indexes must still be right.
 */
#include "vel/document/consolidation/document_consolidator.h"

#include "tests/vel/document/fixtures.h"
#include "vel/document/consolidation/transliteration.h"

namespace tavex::vel::document {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Transliteration, ListsTheZoneSpellingsInTheOrderInWhichTheyAreTried) {
  // Longer spellings come first; otherwise U would match the start of UE and leave the E over.
  EXPECT_THAT(plainFormsOf(L'Ü'), ElementsAre(L"UXX", L"UE", L"U"));
  EXPECT_THAT(plainFormsOf(L'ü'), ElementsAre(L"UXX", L"UE", L"U"));
  EXPECT_THAT(plainFormsOf(L'Ñ'), ElementsAre(L"NXX", L"N"));
  EXPECT_THAT(plainFormsOf(L'Ä'), ElementsAre(L"AE", L"A"));
  EXPECT_THAT(plainFormsOf(L'Ø'), ElementsAre(L"OE"));
  EXPECT_THAT(plainFormsOf(L'ÿ'), ElementsAre(L"Y"));
  EXPECT_THAT(plainFormsOf(L'þ'), ElementsAre(L"TH"));
  EXPECT_THAT(plainFormsOf(L'ŋ'), ElementsAre(L"N"));
  // The table is not symmetric: þ and ŋ have plain forms, but their capitals have none.
  for (const wchar_t plain : {L'Þ', L'Ŋ', L'Ð', L'A', L'a', L'ſ'}) {
    // The cast prints the code point, as a wide character cannot be streamed to a narrow stream in
    // C++20.
    EXPECT_THAT(plainFormsOf(plain), IsEmpty()) << static_cast<int>(plain);
  }
  for (const wchar_t visual : {L'B', L'3'}) {
    // A printed ß is easily read as B or 3. The rule belongs to Germany alone here and is absent
    // for Austria.
    const SpecialCharacterRule* rule = findSpecialCharacterRule(L"DEU", L"SS", visual);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->specialCharacter, L'ß');
  }
  EXPECT_EQ(findSpecialCharacterRule(L"AUT", L"SS", L'B'), nullptr);
}

Document withFields(const std::vector<std::pair<std::wstring, std::wstring>>& fields,
                    float confidence = 0.5f) {
  Document document = documentOf({});
  for (const auto& [label, value] : fields) document.addField(0, kBox, label, value, confidence);
  return document;
}

TEST(DocumentConsolidator, RestoresAccentsThatTheZoneSpellsOut) {
  const struct {
    const wchar_t *country, *zone, *printed, *value;
    // The printed field starts at 0.5, so any other value shows that the function stepped in. In
    // these cases 0.99 goes with a printed text that already had its accents, and 0.2 with a text
    // that was rewritten from the zone.
    float confidence;  // 0.5: left alone.
  } cases[] = {
      {L"DEU", L"MUELLER", L"Müller", L"Müller", 0.99f},
      {L"DEU", L"MUXXLLER", L"MÜLLER", L"MÜLLER", 0.99f},
      {L"", L"PENA", L"PEÑA", L"PEÑA", 0.99f},
      {L"", L"LUKASZ", L"Łukasz", L"Łukasz", 0.99f},
      {L"", L"THOR", L"þOR", L"þOR", 0.99f},
      {L"", L"THOR", L"ÞOR", L"ÞOR", 0.5f},
      {L"", L"LEONE", L"ÉON", L"LÉONE", 0.2f},
      {L"SWE", L"HAEGG", L"HAGG", L"HÄGG", 0.2f},
      {L"NOR", L"HAEGG", L"HAGG", L"HAGG", 0.5f},
      {L"NOR", L"AASE", L"ASE", L"ÅSE", 0.2f},
      {L"DEU", L"SCHOEN", L"SCHON", L"SCHÖN", 0.2f},
      {L"DEU", L"GROSSE", L"GROSBE", L"GROSBE", 0.5f},
      {L"FRA", L"LEON", L"LÉONARD", L"LÉONARD", 0.5f},
      {L"", L"SMITH", L"smith", L"smith", 0.5f},
      {L"", L"", L"É", L"É", 0.5f},
  };
  // The country decides some cases: HAEGG turns HAGG into HÄGG for SWE but not for NOR, while AASE
  // gives ÅSE for NOR. A printed name that runs on past the zone, such as LÉONARD against LEON, is
  // left alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.printed));
    const Field zone(0, 0, kBox, L"Name", c.zone, 1, 0);
    Field printed(0, 0, kBox, L"Name", c.printed, 0.5f, 0);
    EXPECT_EQ(DocumentConsolidator::handleSpecialCharacter(c.country, zone, printed),
              c.confidence != 0.5f);
    EXPECT_EQ(printed.getValue(), c.value);
    EXPECT_EQ(printed.getConfidence(), c.confidence);
  }
}

TEST(DocumentConsolidator, SettlesAFieldThatBothDocumentsHave) {
  struct Reading {
    const wchar_t* value;
    float confidence;
  };
  const struct {
    // The difference is set when a source value replaces a different target value. It ignores
    // case: dog against DOT has one changed letter in three, hence 1/3. It stays 0 where the
    // target wins.
    Reading source, target, merged;
    // Readings that agree apart from case raise the confidence, and the spelling of the surer one
    // is kept. On a tie the source wins, and an empty target loses even at 0.9.
    float difference;
  } cases[] = {
      {{L"SMITH", 0.9f}, {L"Smith", 0.8f}, {L"SMITH", 1}, 0},
      {{L"SMITH", 0.25f}, {L"Smith", 0.1f}, {L"SMITH", 0.97f}, 0},
      {{L"JOSÉ", 0.4f}, {L"José", 0.8f}, {L"José", 1}, 0},
      {{L"dog", 0.5f}, {L"DOT", 0.5f}, {L"dog", 0.5f}, 1.0f / 3},
      {{L"DOG", 0.4f}, {L"DOT", 0.5f}, {L"DOT", 0.5f}, 0},
      {{L"DOG", 0.1f}, {L"", 0.9f}, {L"DOG", 0.1f}, 1},
      {{L"MUELLER", 1}, {L"MÜLLER", 0.5f}, {L"MÜLLER", 0.99f}, 0},
      {{L"HAEGG", 1}, {L"HAGG", 0.5f}, {L"HÄGG", 0.2f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source.value));
    const Document source = withFields({{L"Name", c.source.value}}, c.source.confidence);
    // The country field is needed for the last case, since HAEGG becomes HÄGG under the Swedish
    // rule.
    Document target =
        withFields({{L"Name", c.target.value}, {L"CountryShort", L"SWE"}}, c.target.confidence);
    DocumentConsolidator::mergeFieldsInto(source, target, false, true);
    EXPECT_EQ(target.getField(0).getValue(), c.merged.value);
    EXPECT_EQ(target.getField(0).getConfidence(), c.merged.confidence);
    EXPECT_EQ(target.getField(0).getDifference(), c.difference);
  }
}

TEST(DocumentConsolidator, TakesTheSourceLocationOnRequest) {
  const Document source = withFields({{L"A", L"x"}, {L"B", L"b"}});
  Document target = withFields({{L"A", L"X"}});
  target.getField(0).setRectangle({});
  // The third argument asks for the source rectangle, which replaces the emptied one. With the
  // last argument false, x and X keep their 0.5, although they agree apart from case.
  DocumentConsolidator::mergeFieldsInto(source, target, true, false);
  EXPECT_THAT(target.getFields(), ElementsAre(Field(0, 1, kBox, L"A", L"x", 0.5f, 0),
                                              Field(1, 1, kBox, L"B", L"b", 0.5f, 0)));
}

TEST(DocumentConsolidator, OnlyMergeFieldsExchangesTheDocuments) {
  const Document zone = withFields({{L"MRZ1", L"line"}, {L"A", L"zone"}});
  Document first = withFields({{L"A", L"print"}});
  Document second = zone;
  DocumentConsolidator::mergeFieldsInto(first, second, false, true);
  // Without an exchange, the fields of second keep their order and A takes the source value, as
  // both confidences are equal.
  EXPECT_THAT(fieldTexts(second), ElementsAre(L"MRZ1=line", L"A=print"));

  second = zone;
  DocumentConsolidator::mergeFields(first, second, true, false, true);
  // After the exchange, first holds the zone document untouched. The merged result in second
  // starts from the printed field, so A comes before MRZ1.
  EXPECT_EQ(first, zone);
  EXPECT_THAT(fieldTexts(second), ElementsAre(L"A=zone", L"MRZ1=line"));

  // An MRZ1 field without a valid page does not count, even though first still has one on page 0.
  second.getField(1).setPageIndex(-1);
  EXPECT_FALSE(DocumentConsolidator::handleMRZDocument(first, second));
}

TEST(DocumentConsolidator, RefusesRepeatedLabels) {
  Document once = withFields({{L"A", L"a"}, {L"B", L"b"}});
  Document twice = withFields({{L"B", L"1"}, {L"B", L"2"}});
  const std::string prefix = "DocumentConsolidator::mergeFields - ";
  // With the third argument false, repeated labels are refused in general; with true, the message
  // names the label and the side it was found on.
  EXPECT_FAILS_WITH(prefix + "Multi-label",
                    DocumentConsolidator::mergeFields(once, twice, false, false, true));
  EXPECT_FAILS_WITH(prefix + "multiple input fields for label (B) not allowed",
                    DocumentConsolidator::mergeFields(twice, once, true, false, true));
  EXPECT_FAILS_WITH(prefix + "multiple output fields for label (B) not allowed",
                    DocumentConsolidator::mergeFields(once, twice, true, false, true));
  // A failed merge is not rolled back: A=a stays in twice although B was refused.
  EXPECT_THAT(fieldTexts(twice), ElementsAre(L"B=1", L"B=2", L"A=a"));
}

TEST(DocumentConsolidator, JoinsAHyphenatedNameAndKeepsLookUpsRight) {
  Document target = withFields({{L"MiddleName", L"MARIA"}, {L"FirstName", L"ANNA"}});
  target.addTable(L"T").addRow(target, {0, 1});
  DocumentConsolidator::mergeFieldsInto(withFields({{L"FullName", L"ANNA MARIA SMITH"}}), target,
                                        false, true);
  // A full name without a hyphen leaves the separate first and middle names as they are.
  EXPECT_EQ(target.getFields().size(), 3u);

  DocumentConsolidator::mergeFieldsInto(withFields({{L"FullName", L"ANNA-MARIA SMITH"}}), target,
                                        false, true);
  // The hyphen shows that both names belong together, so MARIA moves into FirstName and the
  // MiddleName field is removed.
  EXPECT_THAT(fieldTexts(target),
              ElementsAre(L"FirstName=ANNA-MARIA", L"FullName=ANNA-MARIA SMITH"));
  EXPECT_THAT(target.getFields(L"FullName"), ElementsAre(1));
  // Removing field 0 shifts the others down by one. The table cell that pointed at it becomes -1,
  // and the one for FirstName goes from 1 to 0.
  EXPECT_THAT(target.getTable(L"T").getRow(0), ElementsAre(-1, 0));
}

}  // namespace
}  // namespace tavex::vel::document

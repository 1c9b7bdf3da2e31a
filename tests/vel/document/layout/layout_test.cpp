/*
 * Checks the steps that turn loose words into lines, groups, segments, paragraphs, sentences,
 * blocks and text fragments. Results are nested lists of positions, so an expected value such as
 * {{0, 1}, {2}} says which words were put together. Most boxes are chosen so that a gap or height
 * sits on a limit or just beyond it. Several creators keep the result of their last run, so the
 * computing call has to come before the getter that reads it.
 */
#include "tests/vel/document/fixtures.h"
#include "vel/document/layout/block_creator.h"
#include "vel/document/layout/group_creator.h"
#include "vel/document/layout/line_segment_creator.h"
#include "vel/document/layout/paragraph_creator.h"
#include "vel/document/layout/sentence_creator.h"
#include "vel/document/layout/text_fragment_creator.h"

namespace tavex::vel::document {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Positions = Groups<std::size_t>;

// One line of words, each 10 pixels a character wide and 10 apart.
Document lineOf(const std::vector<std::wstring>& tokens) {
  // A token of no characters gives a box of zero width that still moves the next word on by 10.
  // The tokens ab, cd, an empty one and ef span 0 to 20, 30 to 50, 60 to 60 and 70 to 90.
  Document document = documentOf({});
  int left = 0;
  for (const std::wstring& token : tokens) {
    const int right = left + 10 * static_cast<int>(token.size());
    document.addElement(0, {left, 0, right, 20}, token);
    left = right + 10;
  }
  return document;
}

TEST(LineCreator, FollowsASlopingLineAndKeepsPagesApart) {
  // The words a, b and c each rise by 10, so a and c merely touch at 120 and are joined through b.
  // The word below starts at 131, still above the bottom of a at 140, yet has to form its own
  // line.
  Document document = documentOf({{{0, 0, 50, 20}, L"last", 2},
                                  {{0, 131, 50, 151}, L"below"},
                                  {{0, 120, 50, 140}, L"a"},
                                  {{60, 110, 110, 130}, L"b"},
                                  {{120, 100, 170, 120}, L"c"}},
                                 3);
  LineCreator creator;
  EXPECT_EQ(creator.getLineIndices(document), (Positions{{2, 3, 4}, {1}, {0}}));
  creator.computePageLineElementIndices(document);
  EXPECT_THAT(creator.getDocumentLineElementIndex(1), IsEmpty());
  EXPECT_EQ(creator.getDocumentLineElementIndex(2), Groups<int>{{0}});

  document.sortElements();
  // Sorting puts a, b and c first, so the word below moves from index 1 to 3 and its stored id
  // changes with it.
  EXPECT_EQ(document.getElement(3), Element(3, 0, {0, 131, 50, 151}, L"below"));
}

TEST(LineCreator, KeepsAPagesLinesWhenAWordHangsIntoTheNextPage) {
  const Document document =
      documentOf({{{0, 0, 50, 20}}, {{0, 0, 50, 20}, L"next", 1}, {{0, 1100, 50, 1120}}}, 2);
  // Stacked, the word at 1100 on page 0 lies below the one at 1000 on page 1, so page 0's words
  // are not consecutive in that order. Both still have to be listed as lines of page 0.
  LineCreator creator;
  creator.computePageLineElementIndices(document);
  EXPECT_EQ(creator.getDocumentLineElementIndex(0), (Groups<int>{{0}, {2}}));
}

TEST(GroupCreator, SplitsAtAGapOfTheLimitAndSkipsWordsWithoutText) {
  Document document = lineOf({L"ab", L"cd", L"", L"ef"});
  // Characters are 10 pixels wide, so at a limit of 1 the gap of 10 between ab and cd already
  // splits.
  EXPECT_EQ(GroupCreator().getGroups({0, 1, 2, 3}, 1, document), (Positions{{0}, {1, 2}, {3}}));
  // At 1.5 that gap holds, but ef is still cut off: its gap counts from cd, 20 pixels away, and
  // not from the empty word, 10 pixels away. The empty word just stays in the group it follows.
  EXPECT_EQ(GroupCreator().getGroups({0, 1, 2, 3}, 1.5f, document), (Positions{{0, 1, 2}, {3}}));
  Element* word = &document.getElement(0);
  EXPECT_EQ(GroupCreator().getGroups({nullptr, word}, 1), (Groups<Element*>{{nullptr, word}}));
}

TEST(LineSegmentCreator, CutsAtWideGapsAndChangesOfHeight) {
  Document document = documentOf({{{0, 0, 50, 20}},
                                  {{90, 0, 140, 20}},
                                  {{181, 0, 230, 20}},
                                  {{240, 10, 290, 20}},
                                  {{300, 0, 350, 21}}});
  LineSegmentCreator creator(document);
  // A gap of 40 beside words 20 high is kept and one of 41 is cut. A height that halves from 20 to
  // 10 is kept, while the step from 10 to 21 is more than double and is cut.
  EXPECT_EQ(creator.getLineSegmentIndices(), (Positions{{0, 1}, {2, 3}, {4}}));
  creator.setHorizontalThreshold(10);
  // With the wider horizontal threshold the gap of 41 no longer cuts, so four words join. The
  // fifth stays out because of its height.
  EXPECT_EQ(creator.getText(creator.getSegments(creator.getLines())[0]),
            L"[word] [word] [word] [word]");
}

TEST(LineSegmentCreator, KeepsSmallPunctuationInItsSegment) {
  const struct {
    Word mark;
    std::size_t segments;
  } cases[] = {{{{52, 30, 58, 40}, L","}, 1},
               {{{52, 5, 58, 15}, L"."}, 3},
               {{{52, 15, 58, 25}, L"-"}, 1},
               {{{52, 12, 58, 28}, L"-"}, 3},
               {{{52, 30, 58, 40}, L"x"}, 3}};
  for (const auto& c : cases) {
    Document document = documentOf({{{0, 0, 50, 40}}, c.mark, {{60, 0, 110, 40}}});
    LineSegmentCreator creator(document);
    // Each entry pairs the horizontal centre of a word with its index, such as 55 for the mark
    // from 52 to 58. Handing over a finished line keeps line detection out of the result.
    const std::vector<Line> line{{{25.0f, 0}, {55.0f, 1}, {85.0f, 2}}};
    EXPECT_EQ(creator.getSegments(line).size(), c.segments) << c.mark.box.toString();
    creator.setAllowPunctuationExceptions(false);
    EXPECT_EQ(creator.getSegments(line).size(), 3u);
  }
}

TEST(LineSegmentCreator, SeparatesTwoRowsThatATallWordChained) {
  Document document = documentOf({{{0, 0, 50, 20}},
                                  {{10, 22, 60, 42}},
                                  {{60, 1, 110, 21}},
                                  {{70, 22, 120, 42}},
                                  {{130, 0, 180, 42}}});
  LineSegmentCreator creator(document);
  // The last word spans 0 to 42 and ties the rows at 0 and 22 into one line. Without that the
  // segment check below would prove nothing about separating rows.
  ASSERT_EQ(creator.getLines().size(), 1u);
  EXPECT_EQ(creator.getLineSegmentIndices(), (Positions{{0, 2}, {1, 3}, {4}}));
}

TEST(ParagraphCreator, KnowsItemMarkers) {
  // Small roman numerals pass up to xxv, with or without brackets. The accepted forms are not
  // symmetric: 1.) and 1a2 pass, while a.) and a1 do not.
  for (const auto* marker : {L"2020", L"B", L"(3).", L"1a2", L"1.)", L"xxv", L"(iv)", L"a."}) {
    EXPECT_TRUE(ParagraphCreator::CheckBeginPositions(marker)) << testing::PrintToString(marker);
  }
  for (const auto* word : {L"", L"()", L"IV", L"xxvi", L"ab", L"a1", L"1.2.3", L"a.)", L"1\n2"}) {
    EXPECT_FALSE(ParagraphCreator::CheckBeginPositions(word)) << testing::PrintToString(word);
  }
}

TEST(ParagraphCreator, ThresholdIgnoresTheWidestGaps) {
  std::vector<std::size_t> histogram{0, 10, 10, 0, 0, 0, 10, 0, 0, 1};
  // The counts add up to 31 and 95 percent of that is 29.45. Index 6 brings the running sum to 30,
  // so the entries after it are cut off and the caller's histogram shrinks to 7. The threshold of
  // 2 then parts the gaps at 1 and 2 from those at 6.
  EXPECT_EQ(ParagraphCreator::getOtsuThreshold(histogram, 0.95), 2);
  EXPECT_EQ(histogram.size(), 7u);
  // Without counts, or with a single filled entry, there are no two classes to part and the result
  // is 0. The loop copies each histogram because the function may shorten its argument.
  for (std::vector<std::size_t> no_split : Positions{{}, {0, 0}, {0, 0, 5}}) {
    EXPECT_EQ(ParagraphCreator::getOtsuThreshold(no_split, 0.95), 0);
  }
}

TEST(ParagraphCreator, BreaksAtWideGapsMarkersAndPages) {
  const Document document = documentOf({{{0, 0, 50, 20}},
                                        {{0, 25, 50, 45}},
                                        {{0, 80, 50, 100}},
                                        {{0, 105, 50, 125}, L"(a)"},
                                        {{0, 130, 50, 150}},
                                        {{0, 0, 50, 20}, L"word", 1}},
                                       2);
  // The gaps are 5, 35, 5 and 5 pixels. The wide one starts a paragraph, the marker (a) starts
  // another despite its small gap, and the new page starts the last.
  EXPECT_EQ(ParagraphCreator().getParagraphIndices(document),
            (Positions{{0, 1}, {2}, {3, 4}, {5}}));
}

TEST(ParagraphCreator, ExtractsItemsAndSentences) {
  Document document = lineOf({L"Terms:", L"1.", L"Pay", L"now!", L"Thanks", L"2)", L"e.g", L"so"});
  const Groups<Element*> lines = LineCreator().getLines(document);
  ParagraphCreator creator;
  EXPECT_EQ(creator.Extract(lines), (Positions{{0}, {1, 2, 3, 4}, {5, 6, 7}}));
  // getSentences reads what Extract left behind. An item yields the text after its marker up to an
  // end mark, or to the item's end if there is none, so Thanks is left out while e.g and so form a
  // sentence. The dot inside e.g ends nothing.
  EXPECT_EQ(creator.getSentences(), (Positions{{2, 3}, {6, 7}}));
  // Here the marker 1. counts as a sentence of its own, and the words after now! are dropped
  // because no end mark follows them.
  EXPECT_EQ(SentenceCreator().ExtractSentences(lines), (Positions{{0}, {1}, {2, 3}}));
}

TEST(BlockCreator, GrowsBlocksByTheCandidatesHeight) {
  // The second word comes within reach only through the third, which lies on the next line.
  Document document = documentOf({{{0, 0, 50, 20}, L"a", 1},
                                  {{100, 0, 150, 20}, L"b", 1},
                                  {{45, 30, 105, 50}, L"c", 1},
                                  {{400, 0, 450, 20}, L"d", 1}},
                                 2);
  BlockCreator creator;
  creator.DetectBlock(document, 1);
  const std::vector<Block> blocks{{{{0, 1}, 0}, {{2}, 1}}, {{{3}, 0}}};
  EXPECT_THAT(creator.getPageBlocks(), ElementsAre(IsEmpty(), blocks));
  // With a factor of 0 nothing is within reach, so the four words give four blocks.
  EXPECT_EQ(creator.ComputeBlockInPage({{0, 1, 3}, {2}}, document.getElements(), 0).size(), 4u);

  const Document sizes = documentOf({{{0, 0, 50, 20}}, {{90, 0, 140, 60}}});
  // The words are 40 apart and measure 20 and 60 in height. Starting from the small one, the
  // candidate's 60 covers the gap; starting from the tall one, the candidate's 20 does not. The
  // result therefore depends on the order within the line.
  EXPECT_EQ(creator.ComputeBlockInPage({{0, 1}}, sizes.getElements(), 1).size(), 1u);
  EXPECT_EQ(creator.ComputeBlockInPage({{1, 0}}, sizes.getElements(), 1).size(), 2u);

  creator.testblock(document);
  EXPECT_THAT(fieldTexts(document), ElementsAre(L"0=a", L"0=b", L"0=c", L"1=d"));
}

TEST(BlockCreator, MeasuresBetweenCorners) {
  EXPECT_EQ(BlockCreator::RectDistance({0, 0, 10, 10}, {13, 14, 20, 20}), 5);
  // The rectangles cross, yet the result is 50: the nearest corners are 30 and 40 apart. Overlap
  // does not make the distance 0.
  EXPECT_EQ(BlockCreator::RectDistance({0, 40, 70, 50}, {30, 0, 40, 90}), 50);
  // An empty cluster gets a huge distance, so it is not taken for a near one.
  EXPECT_EQ(BlockCreator::ClusterDistance({}, kBox), 1e30f);
}

TEST(TextFragmentCreator, CutsFromSingleWordsUpToWholeLines) {
  Document document = lineOf({L"a", L"b", L"ccc", L"dddd"});
  document.addPage(1, 10, 10);
  TextFragmentCreator creator;
  const Cut single_words{{{0}, {1}, {2}, {3}}};
  const std::vector<Cut> levels{single_words, Cut{{{0, 1, 2}, {3}}}, Cut{{{0, 1, 2, 3}}}};
  // The outer list runs over pages and the next over cuts, from single words to the whole line.
  // The argument plus one is the number of cuts, so 2 gives three, 0 gives one, -1 gives none and
  // -2 asks for a negative size.
  EXPECT_THAT(creator.extractTextFragments(document, 2), ElementsAre(levels, IsEmpty()));
  EXPECT_THAT(creator.extractTextFragments(document, 0)[0], ElementsAre(single_words));
  EXPECT_THAT(creator.extractTextFragments(document, -1)[0], IsEmpty());
  EXPECT_THROW(creator.extractTextFragments(document, -2), std::length_error);

  creator.test(document);
  EXPECT_THAT(fieldTexts(document), ElementsAre(L"0=a", L"0=b", L"0=ccc", L"1=dddd"));
}

TEST(TextFragmentCreator, FindsRunsOfAGivenLength) {
  const Document document = lineOf({L"a", L"b", L"ccc", L"dddd"});
  TextFragmentCreator creator;
  // Lengths 4 to 6 count characters without the gaps. Four are found in b with ccc and in dddd,
  // five in a, b and ccc, and six nowhere, which leaves one line without fragments.
  EXPECT_THAT(creator.extractTextFragmentsL(document, 4, 6)[0],
              ElementsAre(Cut{{{1, 2}, {3}}}, Cut{{{0, 1, 2}}}, Cut(1)));
  EXPECT_THAT(creator.extractTextFragmentsL(document, 4, 3)[0], IsEmpty());
  EXPECT_THROW(creator.extractTextFragmentsL(document, 4, 2), std::length_error);
}

}  // namespace
}  // namespace tavex::vel::document

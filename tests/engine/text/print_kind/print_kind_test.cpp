/*
 * Runs the sorting of a page's components into hand print and machine print, stage by stage and
 * then as a whole. The fixture holds regions and the components that point at them; tests fill
 * both through add(), or point components at regions found in a drawn page. Neighbours are linked
 * first, because relabelling and grouping work on linked components. Both stages rewrite the codes
 * in place, so results are read back afterwards as one letter per component. The last two tests go
 * through detect_mp_hp with complete images.
 */
#include <gmock/gmock.h>

#include <deque>
#include <opencv2/imgproc.hpp>

#include "engine/imaging/bitonal/regions.h"
#include "engine/text/print_kind/detect_mp_hp.h"
#include "engine/text/print_kind/neighbours.h"
#include "engine/text/print_kind/relabelling.h"
#include "engine/text/print_kind/signatures.h"
#include "tests/engine/support/images.h"
#include "tests/support/text_renderer.h"

namespace eqpx::printkind {
namespace {

using namespace test_support;
using testing::ElementsAre;

// The letters that stand for each PrintCode.
constexpr std::string_view kCodeLetters = ".oeGL?HM";

class PrintKind : public testing::Test {
 protected:
  PrintKind() { EXPECT_EQ(CDetectMpHp_LoadSettings(nullptr, Bag{}, settings), Status::kOk); }

  // Adds a component that fills its box but claims less ink.
  void add(char letter, Rect box, int ink_percent = 10) {
    region_type& region = regions.emplace_back(region_type{box});
    region.pixel_count = static_cast<int>(box.area() * ink_percent / 100);
    for (int y = box.top; y <= box.bottom; ++y) {
      region.runs.push_back({int16_t(y), int16_t(box.left), int16_t(box.right)});
    }
    // The letter's place in kCodeLetters is the enum value, so '.' gives 0 and 'H' gives 6. A
    // letter outside that string would yield no valid code.
    components.push_back({&region, static_cast<PrintCode>(kCodeLetters.find(letter))});
  }

  std::string codes() const {
    std::string letters;
    for (const auto& component : components)
      letters += kCodeLetters[static_cast<int>(component.code)];
    return letters;
  }

  std::string relabelled_row(std::string_view row, int height) {
    components.clear();
    // Boxes are 20 pixels wide at a pitch of 26, which leaves six blank columns between them. The
    // longest row used here, 116 letters, ends at x = 3019 and so still fits kPage.
    for (int i = 0; i < count_of(row); ++i) add(row[i], {10 + 26 * i, 10, 29 + 26 * i, 9 + height});
    find_component_neighbours(kPage, components);
    relabel_print_components(300, components);
    return codes();
  }

  // Grouping can also change the components' codes, so codes() has to be read after this call, not
  // before.
  std::vector<Rect> group_boxes() {
    find_component_neighbours(kPage, components);
    std::vector<Rect> boxes;
    for (const auto& group : group_hand_print(300, settings, components))
      boxes.push_back(group.box);
    return boxes;
  }

  static constexpr Rect kPage{0, 0, 3299, 399};
  // A deque, because components keep pointers to its elements and emplace_back must not move the
  // earlier ones.
  std::deque<region_type> regions;
  PrintComponents components;
  mphp_settings_type settings{};
};

TEST_F(PrintKind, OddComponentsTakeTheKindOfTheirRow) {
  // At a height of 60, a run of two gives way to a run of three at the other end (MMHHH becomes
  // HHHHH), while two runs of three both stand (MMMHHH).
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"H", "H"},           {"MHM", "MMM"},         {"HMH", "HHH"},       {"H.H", "HHH"},
      {".MM", "MMM"},       {"HMM", "MMM"},         {"MMHHMM", "MMMMMM"}, {"HH??H", "HHHHH"},
      {"HH?MH", "HHHHH"},   {"MMMHH", "MMMMM"},     {"MMHHH", "HHHHH"},   {"MoooM", "MMMMM"},
      {"MMMHHH", "MMMHHH"}, {"MMMGHHH", "MMMGHHH"},
  };
  for (const auto& [before, after] : rows) EXPECT_EQ(relabelled_row(before, 60), after) << before;
}

TEST_F(PrintKind, ChainsOfSmallComponentsBecomeMachinePrintUpToALength) {
  // At half the height the three H in the middle no longer hold, and the next row shows that even
  // a majority of H gives way.
  EXPECT_EQ(relabelled_row("MMMHHHGMMM", 30), "MMMMMMMMMM");
  EXPECT_EQ(relabelled_row("HHHHMMM", 30), "MMMMMMM");
  EXPECT_EQ(relabelled_row("MMMHHHH", 30), "MMMMMMM");
  const std::string too_long = "MMM" + std::string(110, 'H') + "MMM";
  EXPECT_EQ(relabelled_row(too_long, 30), too_long);
}

TEST_F(PrintKind, RelabellingEndsOnRowsThatKeepFlipping) {
  // Only the length is compared: it is 22 whatever the letters end as, so what counts is that the
  // call returns.
  EXPECT_EQ(relabelled_row("HMHMHMHMHMHMHMHMHMHMHM", 60).size(), 22u);
}

TEST_F(PrintKind, WordsWithinHalfAnInchMakeOneLine) {
  // At 300 dpi half an inch is 150 pixels. The first two boxes are 150 apart from edge to edge
  // (199 to 349) and join; the next pair is 151 apart (448 to 599) and does not.
  add('H', {100, 100, 199, 149});
  add('H', {349, 100, 448, 149});
  add('H', {599, 100, 698, 149});
  add('H', {620, 180, 640, 190});  // A flourish close below.
  add('.', {250, 120, 253, 123});
  EXPECT_THAT(group_boxes(), ElementsAre(Rect{100, 100, 448, 149}, Rect{599, 100, 698, 190}));
  // The dot between the first two words has been taken over as hand print along with them.
  EXPECT_EQ(codes(), "HHHHH");
}

TEST_F(PrintKind, SmallAndDenseGroupsGoBackToMachinePrint) {
  add('H', {100, 100, 139, 119});
  // Same size as the box after it, so 33 against 32 percent of ink is all that separates machine
  // print from hand print.
  add('H', {1000, 100, 1099, 199}, 33);
  add('H', {2000, 100, 2099, 199}, 32);
  EXPECT_EQ(group_boxes().size(), 1u);
  EXPECT_EQ(codes(), "MMH");
}

TEST_F(PrintKind, ASignatureInPiecesIsFoundAcrossGapsOfOnePixel) {
  for (int gap : {1, 2}) {
    cv::Mat page(200, 400, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 10; ++i) {  // A comb whose back is broken after each tooth.
      page(cv::Rect(50 + 20 * i, 50, 3, 80)) = 0;
      // The back stops `gap` columns short of the next tooth, which starts 20 pixels on, so the
      // drawing falls into ten separate regions.
      page(cv::Rect(50 + 20 * i, 50, 20 - gap, 3)) = 0;
    }
    const Image image = to_bitonal(page);
    region_list_type teeth;
    ASSERT_OK(find_connected_regions(image, teeth));
    components.clear();
    for (const region_type& tooth : teeth) components.push_back({&tooth, PrintCode::kHand});
    find_component_neighbours(image.bounds(), components);
    const auto groups = group_hand_print(300, settings, components);
    // There is one group for either gap, so the difference in the outcome comes from
    // find_signature and not from the grouping.
    ASSERT_EQ(groups.size(), 1u);
    bool found = false;
    ASSERT_OK(find_signature({image.format(), 6, true}, groups[0], components, found));
    EXPECT_EQ(found, gap == 1);
    EXPECT_EQ(std::ranges::all_of(components, &print_component_type::signature), found);
  }
}

TEST_F(PrintKind, FindsHandwritingBelowPrint) {
  cv::Mat page(600, 1500, CV_8UC1, cv::Scalar(255));
  draw_text(page, "Please sign below and return this form today", {60, 100});
  draw_text(page, "Keep the second copy for your records", {60, 180}, {.face = Face::kSans});
  const cv::Rect written =
      draw_text(page, "thanks very much", {100, 450}, {.face = Face::kHand, .size = 110});
  const Image image = to_bitonal(page);
  Image index = make_image(image.format().as_gray(), kWhite);
  text_line_list_type list;
  ASSERT_OK(detect_mp_hp(image, settings, list, {.index_image = index, .hand_print_label = 12}));

  ASSERT_EQ(list.lines.size(), 1u);
  EXPECT_EQ(list.lines[0].kind, LineKind::kHandPrint);
  EXPECT_NEAR(list.lines[0].corners.top_left.x, written.x, 3);
  EXPECT_NEAR(list.lines[0].corners.bottom_right.x, written.br().x, 3);
  // The union equals `written` only if no pixel labelled 12 lies outside the rectangle of the
  // handwriting.
  EXPECT_EQ(cv::boundingRect(to_mat(index) == 12) | written, written);
  EXPECT_TRUE(list.print_kind_done);
  EXPECT_GT(list.hand_print_percent, 10);
}

TEST_F(PrintKind, RefusesAnIndexImageOfAnotherSizeAndSurvivesOddPages) {
  text_line_list_type list;
  Image index = make_image({24, 25}, kWhite);
  EXPECT_EQ(detect_mp_hp(make_image({24, 24, 1}, kWhite), settings, list, {.index_image = index}),
            Status::kImageParam);
  settings.detect_signatures = true;
  for (const ImageFormat format :
       {ImageFormat{24, 24, 1, 1, 1, 1}, {400, 24, 1, 1, 3000, 3000}, {200, 200, 1, 1, 20, 20}}) {
    // Noise and solid black are the extremes for finding components; just the status is checked,
    // and the list is reused from call to call.
    ASSERT_OK(detect_mp_hp(random_image(format), settings, list));
    ASSERT_OK(detect_mp_hp(make_image(format, kBlack), settings, list));
  }
}

}  // namespace
}  // namespace eqpx::printkind

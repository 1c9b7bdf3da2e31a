/*
 * Exercises what the modules share: running a step with error mapping and timing, fetching page
 * images, listing sides still to be processed, masking work copies and encoding base64. The
 * fixture holds one settings store and a context for each side. Tests write settings or images
 * into the store, call the framework, and read results back from the side's own result bag.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/modules/framework/base64.h"
#include "engine/modules/framework/index_image.h"
#include "engine/modules/module_table.h"
#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using namespace test_support;
using testing::ElementsAre;

class FrameworkTest : public testing::Test {
 protected:
  // Yields an empty string when the side has no buffer. Otherwise the text runs to the first zero
  // byte, so the buffer has to be terminated.
  std::string timing_text() {
    const auto bytes = store.get_buffer(front.results(), "NEXPOL.VZR_Timing_Buffer.Buffer");
    return bytes ? reinterpret_cast<const char*>(bytes->data()) : "";
  }
  void time_into_buffer() {
    store.set_int(Bag::kDefaults, "NEXPOL.VZR_Timing.Bool", 1);
    store.set_int(Bag::kDefaults, "NEXPOL.VZR_Timing_To_Buffer.Bool", 1);
  }

  SettingsStore store;
  const ModuleContext front = {store, PageSide::kFront};
  const ModuleContext back = {store, PageSide::kBack};
};

// Passing the code as a template argument makes a separate stateless function for each failure,
// which fits where a module's step is expected.
template <int Code>
Status fail_with(const ModuleContext&) {
  return static_cast<Status>(Code);
}

TEST_F(FrameworkTest, OnlyInternalFailuresAreMappedAndNoneIsTimed) {
  time_into_buffer();
  // Codes -24 and -9 end in the same status, so a caller cannot tell them apart afterwards.
  const std::pair<ModuleStep, Status> cases[] = {{fail_with<-24>, Status::kImageParam},
                                                 {fail_with<-9>, Status::kImageParam},
                                                 {fail_with<-1016>, Status::kImageProcessing},
                                                 {fail_with<-1005>, Status::kUserAbort}};
  for (const auto& [step, status] : cases) {
    EXPECT_EQ(run_module(store, {"Failing.vzr", step}, PageSide::kFront), status);
  }
  EXPECT_EQ(timing_text(), "");
}

TEST_F(FrameworkTest, TimingLinesFillTheSidesBufferUpToItsSize) {
  time_into_buffer();
  const Module& first = pipeline_modules().front();
  ASSERT_OK(run_module(store, first, PageSide::kFront));
  // Labels are right-aligned to 30 characters: "CDumpImg.vzr" has 12, so 18 spaces precede it.
  EXPECT_THAT(timing_text(), testing::StartsWith("\n\n############ Image Start ##############\n\n" +
                                                 std::string(18, ' ') + "CDumpImg.vzr "));
  EXPECT_FALSE(store.get_buffer(back.results(), "NEXPOL.VZR_Timing_Buffer.Buffer"));

  // After 101 runs the text has stopped just short of 5000 characters. Lines that no longer fit
  // are left out, and the run still succeeds.
  for (int i = 0; i < 100; ++i) ASSERT_OK(run_module(store, first, PageSide::kFront));
  EXPECT_THAT(timing_text().size(), testing::AllOf(testing::Gt(4950u), testing::Lt(5000u)));
}

TEST_F(FrameworkTest, ModulesWithoutAStepStillTimeThemselves) {
  time_into_buffer();
  std::vector<std::string_view> timed;
  for (const Module& module : pipeline_modules()) {
    // These modules have no step to call, and the store holds no page here, yet running them must
    // succeed and leave a timing line.
    if (module.step) continue;
    ASSERT_OK(run_module(store, module, PageSide::kFront));
    timed.push_back(module.label);
  }
  EXPECT_THAT(timed,
              ElementsAre("CDumpImg.vzr", "CDPICorr.vzr", "CHealth.vzr", "CColorCorr.vzr",
                          "CBarcode.vzr", "CSBkgDet.vzr", "CSBkgFil.vzr", "CDetectColorObjects.vzr",
                          "CHalfTone.vzr", "CColorAdj.vzr", "CMergeFB.vzr"));
  const std::string text = timing_text();
  for (const std::string_view label : timed) {
    const std::string line = std::string(30 - label.size(), ' ') + std::string(label) + " ";
    EXPECT_THAT(text, testing::HasSubstr(line)) << label;
  }
}

TEST_F(FrameworkTest, ABitonalPageIsInvertedOnce) {
  store.set_image(front.results(), kPageImage, from_sketch({"#.."}));
  // The first call turns "#.." into ".##". The second must return the same pixels, since another
  // inversion would bring back the original.
  module_get_image(front);
  EXPECT_THAT(to_sketch(*module_get_image(front)), ElementsAre(".##"));
  EXPECT_EQ(module_get_image(back), nullptr);
}

TEST_F(FrameworkTest, BothSidesArePendingUntilBothAreDone) {
  const auto pending = [&](const ModuleContext& context) {
    std::vector<PageSide> sides;
    for (const PendingSide& side : pending_sides(context, "Done"))
      sides.push_back(side.context.side);
    return sides;
  };
  store.set_image(back.results(), kPageImage, make_image({8, 8}, 0));
  EXPECT_THAT(pending(front), ElementsAre(PageSide::kBack));
  store.set_int(back.results(), "Done", 1);
  EXPECT_THAT(pending(front), ElementsAre());
  store.set_image(front.results(), kPageImage, make_image({8, 8}, 0));
  // The back already has its "Done" value, but it is listed again because the front is not
  // finished. The asking side comes first here.
  EXPECT_THAT(pending(back), ElementsAre(PageSide::kBack, PageSide::kFront));
}

TEST_F(FrameworkTest, WorkCopiesLoseTheMarkedPixels) {
  const Image page = from_sketch({"#########"});
  // The page is all ink, so each dot in a result is a pixel lost to its mark. Columns 3 (0x24) and
  // 8 (63) vanish in all three copies, column 4 (4) from the second on, and columns 5 (0x40) and 7
  // (0xC4) just in the last.
  const uint8_t marks[] = {0, 255, 8, 0x24, 4, 0x40, 0xC0, 0xC4, 63};
  std::ranges::copy(marks, get_index_image(front, page).row(0));
  const auto copy_without = [&](Marked which) {
    return to_sketch(make_work_copy(page, get_index_image(front, page), which)).at(0);
  };
  EXPECT_EQ(copy_without(Marked::kBarcodes), "###.####.");
  EXPECT_EQ(copy_without(Marked::kBarcodesAndLines), "###..###.");
  EXPECT_EQ(copy_without(Marked::kAllButText), "###...#..");
}

TEST(Base64Test, PadsAndDoesNotMindChunks) {
  // The last input gives the six-bit groups 62, 63, 63 and 8, which covers both "+" and "/".
  const std::pair<std::string_view, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xC8", "+//I"}};
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(b64_encode(bytes), expected);
    // Feeding single bytes forces the state to carry leftover bits from call to call; finishing
    // writes what remains and the padding. For the empty input, finishing is the sole call and
    // must add nothing.
    b64_encoder_state state;
    String text;
    for (size_t i = 0; i < bytes.size(); ++i) b64_encode_chunk(bytes.substr(i, 1), state, text);
    b64_encode_finish(state, text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace eqpx

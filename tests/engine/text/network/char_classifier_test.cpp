// What the readers count on from the trained networks, in faces that were kept out of training and
// code-line glyphs of variations never drawn for it. OCR-B exists in one face only, which the
// zone reader learns from: for it only the size and the sampling are new here.
#include "engine/text/network/char_classifier.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "engine/text/network/glyph_templates.h"
#include "tests/engine/support/images.h"
#include "tests/support/drawn_glyphs.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

using namespace test_support;

cv::Mat print(std::string_view text, Face face, int size = 42) {
  cv::Mat page(4 * size, 4 * size, CV_8UC1, cv::Scalar(255));
  draw_text(page, text, {size, 2 * size}, {face, size});
  return page;
}

cv::Mat print(char character, Face face, int size = 42) {
  return print(std::string_view(&character, 1), face, size);
}

cv::Mat turned(cv::Mat page, int quarter_turns) {
  // OpenCV numbers its rotations 0, 1 and 2 for 90, 180 and 270 degrees clockwise, hence the -1.
  // The clone keeps the source apart from the destination.
  if (quarter_turns > 0) cv::rotate(page.clone(), page, quarter_turns - 1);
  return page;
}

CharGrid grid_of(const cv::Mat& page) {
  // Sampling just the box of the ink makes its place on the page irrelevant. The limit is the one
  // to_bitonal uses, and the page must hold some ink.
  const cv::Rect ink = cv::boundingRect(page < 128);
  return sample_char_grid(to_bitonal(page), {ink.x, ink.y, ink.br().x - 1, ink.br().y - 1});
}

CharReading read(int slot, const cv::Mat& page, const Sampling& sampling = kTextSampling) {
  // Of the sampling, just the averaging is used here; the grid is cut from the page in the same
  // way for each reader.
  return classify_char_grid(slot, grid_of(page), sampling.averaging);
}

double best_score(const CharReading& reading) { return argmax_with_value(reading.scores).value; }

TEST(TrainedNetworks, BandReadersAreSureOfCleanGlyphsAndRefuseThemUpsideDown) {
  const auto check = [](int slot, char character, const cv::Mat& page, bool symmetric) {
    const CharReading reading = read(slot, page, kBandSampling);
    EXPECT_EQ(reading.best, character);
    EXPECT_GT(reading.margin, 0.9) << character;
    // Some glyphs turned upside down look like themselves or like another character, as 6 does
    // like 9, so they are exempt from the refusal below.
    if (symmetric) return;
    EXPECT_LT(best_score(read(slot, turned(page, 2), kBandSampling)), 0.2) << character;
  };
  for (char c : kCodeLineCharacters) {
    // Inverted because grid_of takes dark pixels for ink, and these glyphs are drawn light on
    // dark.
    check(char_slot::kMicr, c, ~draw_code_line_glyph(c, 26, kFirstUnseenVariation),
          std::strchr("025-/", c));
  }
  for (char c : kCharAlphabets[char_slot::kMrz]) {
    check(char_slot::kMrz, c, print(c, Face::kOcrB), std::strchr("0689HIMNOSWXZ", c));
  }
  const CharReading zero = read(char_slot::kMrz, print('0', Face::kOcrB), kBandSampling);
  // The runners-up must be different characters, so O may not fill both places.
  EXPECT_EQ(zero.second, 'O');
  EXPECT_NE(zero.third, 'O');
}

TEST(TrainedNetworks, GenericReadersReadUnseenFacesIntoFoldedClasses) {
  constexpr std::string_view kPrinted =
      "ABCDEFGHJKLMNOPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789$%&()/?@";
  constexpr std::string_view kClasses =
      "ABCDEFGHJKLMNOPQRSTUVWXYZabCdefghijkmnOPqrStUVWXyZO123456789$%&()|?@";
  for (int slot : {char_slot::kGeneric, char_slot::kLatinGeneric, char_slot::kDarkText}) {
    std::string misread;
    int unsure = 0;
    for (Face face : {Face::kSans, Face::kSansBold, Face::kSerif, Face::kMono}) {
      for (size_t i = 0; i < kPrinted.size(); ++i) {
        const CharReading reading = read(slot, print(kPrinted[i], face));
        if (reading.best != kClasses[i]) misread += kPrinted[i];
        unsure += reading.margin <= 0.6;
      }
    }
    // Each slot reads 68 characters in four faces, 272 in all, of which 5 may be wrong and 14
    // unsure.
    EXPECT_LE(misread.size(), 5u) << slot << ": " << misread;
    EXPECT_LE(unsure, 14) << slot;
    // Two characters in one box must be refused: no class may reach 0.3.
    for (std::string_view pair : {"ab", "th", "RE", "45"}) {
      EXPECT_LT(best_score(read(slot, print(pair, Face::kSerif))), 0.3) << pair;
    }
  }
}

TEST(TrainedNetworks, HelpersGiveTheAnswersThatTheRecogniserExpects) {
  using namespace char_slot;
  // The specialists answer G for a glyph outside their set, as for K beside H, m, v and w, or for
  // 8 beside 5 and 6. The printed glyphs are strings because a letter such as é takes more than
  // one byte in UTF-8, while the answer is a single char.
  const struct {
    int slot;
    std::vector<std::string_view> printed;
    std::string_view labels;
  } cases[] = {
      {kHmvwSpecialist, {"H", "m", "v", "w", "K"}, "HMVWG"},
      {kFiveSixSpecialist, {"5", "6", "8"}, "56G"},
      {kOdSpecialist, {"o", "0", "D", "C"}, "OODG"},
      {kLatinGeneric, {"é", "Ü", "ñ", "€", "ß"}, "eUn\\\\"},
      {kLatinDiacritic, {"é", "à", "Ü", "ñ", "ç", "š", "i", "e"}, "'`:~)v.&"},
      {kLatinSymbol, {"Æ", "ß", "€", "£", "«"}, "ABEL<"},
      {kLatinDetector, {"a", "R", "7"}, "MMM"},
      {kFirstArialBold, {"0", "7", "/"}, "07/"},
      {kFirstHelveticaBold + 3, {"0", "I", "p", "s"}, "O|pS"},
      {kCardSecurityCode, {"0", "3", "K"}, "03G"},
  };
  for (const auto& test : cases) {
    std::string labels;
    for (std::string_view text : test.printed)
      labels += read(test.slot, print(text, Face::kSansBold)).best;
    EXPECT_EQ(labels, test.labels) << test.slot;
  }
}

// Those that no reader above asks: each reads the letters and digits of its own alphabet.
TEST(TrainedNetworks, EveryBoldFaceReaderKnowsItsAlphabet) {
  // The loop relies on the slots between these two being numbered without a break, each with an
  // alphabet of its own.
  for (int slot = char_slot::kFirstArialBold; slot <= char_slot::kLatinAngle; ++slot) {
    std::string misread;
    size_t count = 0;
    for (char c : kCharAlphabets[slot]) {
      // The cast matters where char is signed: isalnum is undefined for negative values.
      if (!std::isalnum(static_cast<unsigned char>(c))) continue;
      ++count;
      if (read(slot, print(c, Face::kSansBold)).best != c) misread += c;
    }
    // One miss in 20 is allowed: an alphabet of 36 letters and digits may have one, an alphabet of
    // fewer than 20 none.
    EXPECT_LE(misread.size() * 20, count) << slot << ": " << misread;
  }
}

TEST(TrainedNetworks, AScriptsOwnNetworkVotesForTheTurnAndFewVotesAreWrong) {
  const NetworkQuery query{.slot_mask = ~0u, .averaging = {Averaging::kRotated, 2, true}};
  const struct {
    int slot;
    Face face;
    std::vector<std::string_view> letters;
  } scripts[] = {{1, Face::kSerif, {"a", "e", "h", "k", "r", "t", "g", "R", "G", "4"}},
                 {4, Face::kCyrillic, {"б", "д", "л", "ч", "я", "ц", "ы", "Б", "Д", "Я"}}};
  SlotScores scores;
  for (const auto& script : scripts) {
    int own_right = 0, wrong = 0;
    for (std::string_view letter : script.letters) {
      for (int turns = 0; turns < 4; ++turns) {
        const CharGrid grid = grid_of(turned(print(letter, script.face), turns));
        run_char_network(grid, orientation_networks(), query, scores);
        for (int slot = 1; slot <= kScriptCount; ++slot) {
          const Ranking vote = argmax_scores(scores[slot]);
          // The best class is the number of quarter turns, so a vote is right when it equals
          // turns. Below this margin a network counts as not voting, neither right nor wrong.
          if (vote.margin < 0.57) continue;
          own_right += slot == script.slot && vote.best == turns;
          // Votes of the other scripts' networks count here too, while own_right takes those of
          // the script's own slot, at most one for each of the 40 grids.
          wrong += vote.best != turns;
        }
      }
    }
    EXPECT_GE(own_right, 32) << "of 40, slot " << script.slot;
    EXPECT_LE(wrong, 8) << "of 240, slot " << script.slot;
  }
}

TEST(TrainedNetworks, PrintKindTellsHandFromMachine) {
  for (Face face : {Face::kHand, Face::kSerif}) {
    int by_hand = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
      const Scores scores = run_char_network(grid_of(print(c, face, 70)), mphp_networks(),
                                             kPrintKindSlot, {Averaging::kShifted, 4});
      by_hand += scores[0] > scores[1];
    }
    // At least 23 of the 26 handwritten letters must pass for hand, and at most 3 of the printed
    // ones.
    EXPECT_NEAR(by_hand, face == Face::kHand ? 26 : 0, 3);
  }
}

TEST(TrainedNetworks, EmbossedDigitsAreFoundAndReadInEitherPolarity) {
  constexpr std::string_view kNumber = " 4012 3567 89 ";
  constexpr int kHeight = 36, kPitch = 30, kMargin = 20;
  cv::Mat ink, card;
  cv::copyMakeBorder(draw_embossed_line(kNumber, kHeight, kPitch), ink, kMargin, kMargin, 0, 0,
                     cv::BORDER_CONSTANT, 0);
  for (double tipping : {90, -90}) {
    // Adding 128 puts the flat card at mid gray, with the relief lighter and darker around it. The
    // two signs of tipping give the two polarities.
    shade_relief(ink, {.tipping = tipping}).convertTo(card, CV_8U, 1, 128);
    const Image image = to_image(card);
    const auto look = [&](int slot, int x, const Sampling& sampling) {
      // A square of 36 pixels, from x - 18 to x + 17, that covers the line's height without the
      // margins.
      const Rect box{x - kHeight / 2, kMargin, x + kHeight / 2 - 1, kMargin + kHeight - 1};
      return classify_char_with_net(slot, image, box, sampling);
    };
    for (int i = 1; i + 1 < count_of(kNumber); ++i) {
      const int centre = i * kPitch + kPitch / 2;
      const bool blank = kNumber[i] == ' ';
      // !blank counts as 1 over a digit and 0 over a space, so the margin must be at least 0.7 or
      // at most 0.3.
      EXPECT_NEAR(look(char_slot::kEmbossedWindow, centre, kEmbossedWindowSampling).margin, !blank,
                  0.3);
      // Centred on the border between two cells, the window must not take the halves of two digits
      // for one.
      EXPECT_LT(look(char_slot::kEmbossedWindow, i * kPitch, kEmbossedWindowSampling).margin, 0.2);
      EXPECT_EQ(look(char_slot::kEmbossedExpiry, centre, kEmbossedDigitSampling).best,
                blank ? kGarbageLabel : kNumber[i]);
      // The reading must hold two pixels off centre as well. Here a margin of 0.5 or less stands
      // for a blank.
      const CharReading digit =
          look(char_slot::kEmbossedDigits, centre + 2, kEmbossedDigitSampling);
      EXPECT_EQ(digit.margin > 0.5 ? digit.best : ' ', kNumber[i]);
    }
  }
}

TEST(GlyphTemplates, TellIAndSharpSFromTheirRivals) {
  for (Face face : {Face::kSans, Face::kSerif}) {
    EXPECT_EQ(match_glyph_template(grid_of(print("i", face))).code, "i");
    EXPECT_EQ(match_glyph_template(grid_of(print("ß", face))).code, kSharpSCode);
    for (char rival : std::string_view("l1IOUu")) {
      const std::string_view code = match_glyph_template(grid_of(print(rival, face))).code;
      // A rival may match any other template, as long as it is not taken for one of these three.
      EXPECT_TRUE(code != "i" && code != kGraveICode && code != kSharpSCode) << rival;
    }
  }
  const CharGrid grid = grid_of(print("í", Face::kSerif));
  // The second argument limits the characters that can win, so the accented i comes out as the
  // closest of the four digits.
  EXPECT_EQ(match_glyph_template(grid, "0123").code, "1");
  EXPECT_EQ(match_glyph_template(grid, "").index, -1);
}

}  // namespace
}  // namespace eqpx

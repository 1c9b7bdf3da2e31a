// What `capture cheque` prints or refuses of lines that the cheque renderer cannot draw: those
// with an amount field, whose symbol it has no glyph for; and what both hosts refuse of zones that
// the engine cannot read: codes of states in digits or that it reads as letters only, and a
// reading other than the one that the Java host prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "examples/capture/code_line_judgement.h"
#include "examples/capture/zone_judgement.h"

namespace {

check_info_type read_as(const std::string& line) {
  check_info_type info{};
  line.copy(info.text, sizeof info.text - 1);
  return info;
}

TEST(CodeLineJudgement, TakesTheOnUsFieldOnlyBeforeTheAmountField) {
  struct Case {
    const char* line;
    const char* refusal;  // Empty for a line printed.
  };
  const Case cases[] = {
      {"C123456780C 1234567P      /0000012345/", ""},
      {"C123456780C 1234567P 0101 /0000012345", ""},
      // The engine turns the cells between the on-us field and the amount field into spaces.
      {"C123456780C 1234567       /00001P2345/",
       "only part of a code line read: C123456780C 1234567       /00001P2345/ (no on-us field "
       "closed by its symbol P after the routing field)"},
      {"C123456780C 1234567/0000012345P/",
       "only part of a code line read: C123456780C 1234567/0000012345P/ (no on-us field closed by "
       "its symbol P after the routing field)"},
      // A routing number that the engine validates although its checksum fails.
      {"C000067895C 1234567P      /0000012345/", ""},
      {"C000067896C 1234567P      /0000012345/",
       "a code line read that cannot be trusted: C000067896C 1234567P      /0000012345/ (a routing "
       "number whose checksum does not hold)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture::refusal_of(read_as(c.line)), c.refusal) << c.line;
  }
}

// A zone read as `lines`, every position with confidence 9, with the engine's check `results`;
// where it gives none, the judgement works them out from the text.
mrz_info_type zone_read_as(const std::vector<std::string>& lines,
                           const std::vector<int>& results = {}, const char* kind = "") {
  mrz_info_type info{};
  std::ranges::copy(results, info.check_results);
  info.check_count = static_cast<int>(results.size());
  for (const std::string& line : lines) {
    mrz_line_info_type& read = info.lines[info.line_count++];
    line.copy(read.text, sizeof read.text - 1);
    std::string(line.size(), '9').copy(read.confidence, sizeof read.confidence - 1);
  }
  std::strncpy(info.document_kind, kind, sizeof info.document_kind - 1);
  info.found = info.mrz_found = 1;
  return info;
}

constexpr char kUntrusted[] = "a machine-readable zone read that cannot be trusted: ";
constexpr char kNames[] = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
constexpr char kNumbers[] = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
constexpr char kCardTop[] = "I<UTOD23145890<7349<<<<<<<<<<<";
constexpr char kCardNames[] = "STEVENSON<<PETER<JOHN<<<<<<<<<";

// Issuing states and nationalities: those of ISO 3166-1 in three letters or two, those that ICAO
// adds, and a card's nationality in digits or all fillers are taken; anything else, codes that
// ISO 3166-1 withdrew among them, is refused.
TEST(ZoneJudgement, TakesOnlyCodesThatAStateOrOrganisationHas) {
  struct Case {
    std::vector<std::string> lines;
    const char* reason;  // Empty for a zone printed.
  };
  const auto passport = [](const std::string& state, const std::string& nationality) {
    return std::vector<std::string>{"P<" + state + (kNames + 5),
                                    std::string(kNumbers, 10) + nationality + (kNumbers + 13)};
  };
  const auto card = [](const std::string& state, const std::string& nationality) {
    return std::vector<std::string>{"I<" + state + (kCardTop + 5),
                                    "3407127M9507122" + nationality + "<<<<<<<<<<<2", kCardNames};
  };
  // The engine checks a card's long number, which it does not tell from one in its field.
  const std::vector<int> card_checks = {1, 1, 1, 1};
  const Case cases[] = {
      {passport("UTO", "UTO"), ""},
      {passport("D<<", "D<<"), ""},
      {passport("NLD", "XXC"), ""},
      {passport("EUE", "RKS"), ""},
      {passport("SI<", "SI<"), ""},
      {passport("NLO", "NLD"), "issuing state NLO, not a country's code"},
      {passport("QQQ", "XYZ"),
       "issuing state QQQ, not a country's code; nationality XYZ, not a country's code"},
      {passport("<<<", "UTO"), "issuing state <<<, not a country's code"},
      // Codes that ISO 3166-1 withdrew and that ICAO does not add: the Netherlands Antilles,
      // Yugoslavia, Serbia and Montenegro, and Burma.
      {passport("ANT", "YUG"),
       "issuing state ANT, not a country's code; nationality YUG, not a country's code"},
      {passport("SCG", "BUR"),
       "issuing state SCG, not a country's code; nationality BUR, not a country's code"},
      {card("UTO", "123"), ""},
      {card("UTO", "<<<"), ""},
      {card("UTO", "12<"), ""},
      {card("UTO", "ICZ"), "nationality ICZ, not a country's code"},
      {card("UTO", "D1<"), "nationality D1<, not a country's code"},
      {card("123", "UTO"), "issuing state 123, not a country's code"},
  };
  for (const Case& c : cases) {
    const mrz_info_type info =
        zone_read_as(c.lines, c.lines.size() == 3 ? card_checks : std::vector<int>{});
    std::string quoted;
    for (const std::string& line : c.lines) quoted += (quoted.empty() ? "" : " ") + line;
    const std::string expected =
        *c.reason == '\0' ? "" : kUntrusted + quoted + " (" + c.reason + ")";
    EXPECT_EQ(capture::refusal_of(info), expected) << quoted;
  }
}

// A date that is no date is refused in words of its own, also where its check digit holds; one
// whose check digit fails as well is refused for both.
TEST(ZoneJudgement, RefusesDatesThatAreNoDates) {
  struct Case {
    const char* numbers;
    const char* reason;
  };
  const Case cases[] = {
      {"L898902C36UTO7402304F1204159ZE184226B<<<<<16", "date of birth 740230, not a date"},
      {"L898902C36UTO7413014F1204159ZE184226B<<<<<10", "date of birth 741301, not a date"},
      {"L898902C36UTO7408122F1204311ZE184226B<<<<<14", "date of expiry 120431, not a date"},
      {"L898902C36UTO7402305F1204159ZE184226B<<<<<19",
       "check digits that do not hold: date of birth; date of birth 740230, not a date"},
  };
  for (const Case& c : cases) {
    const mrz_info_type info = zone_read_as({kNames, c.numbers});
    const std::string zone = std::string(kNames) + " " + c.numbers;
    EXPECT_EQ(capture::refusal_of(info), kUntrusted + zone + " (" + c.reason + ")");
  }
}

// The layout without check digits refuses a position read with no confidence.
TEST(ZoneJudgement, RefusesAGuessInTheLayoutWithoutCheckDigits) {
  const std::string top = "FACHE123456789012<<800101<<<<<";
  const std::string names = "MUSTER<<HANS<<<<<<<<<<<<<<<<<<";
  mrz_info_type info = zone_read_as({top, names}, {}, "SWITZERLAND_ID_2004");
  EXPECT_EQ(capture::refusal_of(info), "");
  info.lines[0].confidence[9] = '0';
  EXPECT_EQ(capture::refusal_of(info),
            kUntrusted + top + " " + names + " (1 position read with no confidence)");
}

// The Java host prints the lines of one reading and judges another: a zone read otherwise by the
// two is refused, quoting the lines printed.
TEST(ZoneJudgement, RefusesLinesPrintedThatTheReadingJudgedDoesNotGive) {
  const mrz_info_type info = zone_read_as({kNames, kNumbers});
  const std::vector<std::string> same = {kNames, kNumbers};
  EXPECT_EQ(capture::refusal_of(info, same), "");
  const std::string other = "L898902C36UTO7408122F1204159ZE184226B<<<<<18";
  const std::vector<std::string> printed = {kNames, other};
  EXPECT_EQ(capture::refusal_of(info, printed), kUntrusted + std::string(kNames) + " " + other +
                                                    " (read again as " + kNames + " " + kNumbers +
                                                    ")");
  EXPECT_EQ(capture::refusal_of(zone_read_as({}), printed),
            kUntrusted + std::string(kNames) + " " + other + " (read again as nothing)");
}

// A check digit holds only as read: the engine's results, given after its repairs, do not vouch
// for a field, and the Java host's lines, which the main library's extractor had repaired, are
// judged as read, in the words of `capture mrz`. Of a card whose number's check digit is
// misprinted, 7 for 6, which the engine makes hold by reading two 2s as Z.
TEST(ZoneJudgement, JudgesCheckDigitsAsRead) {
  const std::vector<std::string> read = {"I<UTOXYW21456772<<<<<<<<<<<<<<",
                                         "7408122F1204159UTO<<<<<<<<<<<1", kCardNames};
  const std::vector<std::string> repaired = {"I<UTOXYWZ145677Z<<<<<<<<<<<<<<", read[1], read[2]};
  const std::string refusal = kUntrusted + read[0] + " " + read[1] + " " + read[2] +
                              " (check digits that do not hold: number)";
  EXPECT_EQ(capture::refusal_of(zone_read_as(read, {1, 1, 1, 1})), refusal);
  EXPECT_EQ(capture::refusal_of(zone_read_as(read), repaired, repaired), refusal);
  EXPECT_EQ(capture::refusal_of(zone_read_as(read), repaired),
            kUntrusted + repaired[0] + " " + read[1] + " " + read[2] + " (read again as " +
                read[0] + " " + read[1] + " " + read[2] + ")");
}

// The main library reads an O of a number as 0 itself, and writes that into the lines that the
// Java host prints: those of a zone refused as read are refused in its words, but lines that differ
// from a zone that holds as read are no reading of it.
TEST(ZoneJudgement, TakesTheMainLibrarysZerosOnlyForAZoneRefused) {
  const std::vector<std::string> read = {"P<D<<MUSTERMANN<<ERIKA<<<<<<<<<<<<<<<<<<<<<<",
                                         "CO1XO0T478D<<6408125F2702283<<<<<<<<<<<<<<<4"};
  const std::vector<std::string> printed = {read[0],
                                            "C01X00T478D<<6408125F2702283<<<<<<<<<<<<<<<4"};
  EXPECT_EQ(
      capture::refusal_of(zone_read_as(read), printed),
      kUntrusted + read[0] + " " + read[1] + " (check digits that do not hold: number, composite)");
  const std::vector<std::string> holds = {kNames, kNumbers};
  const std::vector<std::string> zeros = {"P<UTOERIKSS0N<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", kNumbers};
  EXPECT_EQ(
      capture::refusal_of(zone_read_as(holds), zeros),
      kUntrusted + zeros[0] + " " + kNumbers + " (read again as " + kNames + " " + kNumbers + ")");
}

// A digit that the engine filled in and then worked out from its field's check digit, which it
// gives as its own runner-up, was not read: the zone is refused as one with a position filled in.
TEST(ZoneJudgement, RefusesADigitWorkedOutFromItsCheckDigit) {
  const std::vector<std::string> card = {"I<UTOD231458907<<<<<<<<<<<<<<<",
                                         "7408122F1204159UTO<<<<<<<<<<<6", kCardNames};
  mrz_info_type info = zone_read_as(card);
  std::string(30, 'A').copy(info.lines[1].second_choice, 30);
  EXPECT_EQ(capture::refusal_of(info), "");
  info.lines[1].second_choice[3] = card[1][3];
  EXPECT_EQ(capture::refusal_of(info), "only part of a machine-readable zone read: " + card[0] +
                                           " " + card[1] + " " + card[2] +
                                           " (1 position filled in)");
}

}  // namespace

#include "examples/capture/zone_judgement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "vel/mrz/countries.h"

namespace capture {
namespace {

std::span<const mrz_line_info_type> lines_of(const mrz_info_type& info) {
  return {info.lines, static_cast<size_t>(std::clamp<int>(info.line_count, 0, EQPX_MRZ_MAX_LINES))};
}

std::string_view text_of(const mrz_line_info_type& line) {
  return {line.text, strnlen(line.text, sizeof line.text)};
}

// A digit '0' to '9' a position, or 'F' where the engine filled the position in rather than read
// it.
std::string_view confidence_of(const mrz_line_info_type& line) {
  const std::string_view confidence(line.confidence,
                                    strnlen(line.confidence, sizeof line.confidence));
  return confidence.substr(0, text_of(line).size());
}

// Positions `from` to `to`, not included, of one line.
struct Run {
  size_t line = 0;
  size_t from = 0;
  size_t to = 0;
};

// A check digit of a layout: the field that it vouches for, a date's six digits among them, or the
// runs of the zone that a composite covers.
struct Check {
  std::string_view name;
  bool is_date = false;
  std::array<Run, 4> covered;  // Empty runs end the list.
  Run digit;
};

// A card's document number longer than its field, whose check position then holds a filler while
// the number runs on into the optional data up to the next filler, its check digit last. The
// engine's rules do not know it.
struct LongNumber {
  Run number;    // Its check digit follows it.
  Run overflow;  // Where a longer number runs on.
};

constexpr LongNumber kThreeLineLongNumber = {{0, 5, 14}, {0, 15, 30}};
constexpr LongNumber kTwoLineLongNumber = {{1, 0, 9}, {1, 28, 35}};

constexpr Check kTwoLineNumber = {"number", false, {{{1, 0, 9}}}, {1, 9, 10}};
constexpr Check kTwoLineBirth = {"date of birth", true, {{{1, 13, 19}}}, {1, 19, 20}};
constexpr Check kTwoLineExpiry = {"date of expiry", true, {{{1, 21, 27}}}, {1, 27, 28}};

// A layout of a whole zone, the document codes that it takes by their first character, and the
// fields that check digits vouch for.
struct ZoneLayout {
  std::string_view kind;  // As the engine names it in `document_kind`; empty for any.
  size_t lines;
  size_t length;
  std::string_view codes;  // Empty for any.
  // In the order of the engine's check results; the ones that it does not give come last.
  std::array<Check, EQPX_MRZ_MAX_CHECKS> checks;
  size_t visa_checks;  // A visa's zone has the check digits of its first fields alone.
  const LongNumber* long_number;
  // Written by the engine in a layout without check digits, where every other position must have
  // been read with some confidence.
  std::string_view prefix;
  // The sex, whose codes are those of kIcaoSexes; empty in the layout that has none.
  Run sex;
  // The holder's nationality; empty in the layouts that have none.
  Run nationality;
};

// Where every layout writes the state or organisation that issued the document.
constexpr Run kIssuingState = {0, 2, 5};

// The codes that ICAO gives states and organisations beside those of ISO 3166-1: Germany's single
// letter, British nationals of other kinds, the European Union, the United Nations and their
// agencies, Kosovo, organisations that issue travel documents, the stateless and refugees, and
// Utopia, the state of specimens.
constexpr std::string_view kIcaoCodes[] = {
    "D",   "EUE", "GBD", "GBN", "GBO", "GBP", "GBS", "RKS", "UNA",
    "UNK", "UNO", "UTO", "XBA", "XCC", "XCE", "XCO", "XDC", "XEC",
    "XES", "XIM", "XMP", "XOM", "XPO", "XXA", "XXB", "XXC", "XXX",
};

// The sexes of ICAO's layouts, X for one unspecified, and the filler, which the French card's
// layout takes too. The engine reads F, H, M or the filler there: an H is none of these, and an X
// comes out as one of those four read with no confidence.
constexpr std::string_view kIcaoSexes = "MFX<";

// The layouts that the engine names take the lines that it aligned to them as they are. The others
// take the codes that ICAO gives them: three lines of 30 are cards, two of 36 cards and visas, and
// two of 44 passports and visas, so that a passport cut to the width of a card, which still begins
// with its code P, is not taken for one.
constexpr ZoneLayout kWholeZones[] = {
    {"FRANCE_ID_1994",
     2,
     36,
     "",
     {{{"number", false, {{{1, 0, 12}}}, {1, 12, 13}},
       {"date of birth", true, {{{1, 27, 33}}}, {1, 33, 34}},
       {"composite", false, {{{0, 0, 36}, {1, 0, 35}}}, {1, 35, 36}}}},
     3,
     nullptr,
     "",
     {1, 34, 35},
     {}},
    {"SWITZERLAND_ID_2004", 2, 30, "", {}, 0, nullptr, "FACHE", {}, {}},
    {"",
     3,
     30,
     "ACI",
     {{{"number", false, {{kThreeLineLongNumber.number}}, {0, 14, 15}},
       {"date of birth", true, {{{1, 0, 6}}}, {1, 6, 7}},
       {"date of expiry", true, {{{1, 8, 14}}}, {1, 14, 15}},
       {"composite", false, {{{0, 5, 30}, {1, 0, 7}, {1, 8, 15}, {1, 18, 29}}}, {1, 29, 30}}}},
     4,
     &kThreeLineLongNumber,
     "",
     {1, 7, 8},
     {1, 15, 18}},
    {"",
     2,
     36,
     "ACIV",
     {{kTwoLineNumber,
       kTwoLineBirth,
       kTwoLineExpiry,
       {"composite", false, {{{1, 0, 10}, {1, 13, 20}, {1, 21, 35}}}, {1, 35, 36}}}},
     3,
     &kTwoLineLongNumber,
     "",
     {1, 20, 21},
     {1, 10, 13}},
    {"",
     2,
     44,
     "PV",
     {{kTwoLineNumber,
       kTwoLineBirth,
       kTwoLineExpiry,
       {"optional data", false, {{{1, 28, 42}}}, {1, 42, 43}},
       {"composite", false, {{{1, 0, 10}, {1, 13, 20}, {1, 21, 43}}}, {1, 43, 44}}}},
     3,
     nullptr,
     "",
     {1, 20, 21},
     {1, 10, 13}},
};

// How many positions of the lines hold `mark` in their confidence, from `first` on in the first
// line and from the start in the others.
size_t positions_marked(const mrz_info_type& info, char mark, size_t first = 0) {
  size_t marked = 0;
  for (const auto& line : lines_of(info)) {
    const std::string_view confidence = confidence_of(line);
    marked += std::ranges::count(confidence.substr(std::min(first, confidence.size())), mark);
    first = 0;
  }
  return marked;
}

// How many positions the engine filled in rather than read: those marked 'F', and those whose
// digit it then worked out from their field's check digit, which it gives as their own runner-up.
size_t positions_filled_in(const mrz_info_type& info) {
  size_t filled = 0;
  for (const auto& line : lines_of(info)) {
    const std::string_view text = text_of(line);
    const std::string_view confidence = confidence_of(line);
    for (size_t at = 0; at < text.size(); ++at) {
      const bool worked_out =
          text[at] >= '0' && text[at] <= '9' && line.second_choice[at] == text[at];
      if (worked_out || (at < confidence.size() && confidence[at] == 'F')) ++filled;
    }
  }
  return filled;
}

// The layout of kWholeZones that the lines have the shape of, whatever their code; or none.
const ZoneLayout* layout_of(const mrz_info_type& info) {
  const std::span lines = lines_of(info);
  const std::string_view kind(info.document_kind,
                              strnlen(info.document_kind, sizeof info.document_kind));
  const auto fits = [&lines, kind](const ZoneLayout& layout) {
    const auto of_length = [&layout](const mrz_line_info_type& line) {
      return text_of(line).size() == layout.length;
    };
    return (layout.kind.empty() || layout.kind == kind) && lines.size() == layout.lines &&
           std::ranges::all_of(lines, of_length);
  };
  const auto found = std::ranges::find_if(kWholeZones, fits);
  return found == std::end(kWholeZones) ? nullptr : &*found;
}

// The value of a character in ICAO's check digits: digits their own, letters 10 to 35, others 0.
int value_of(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
}

// The text of a run of the lines, which have the length of their layout.
std::string_view text_at(const mrz_info_type& info, const Run& run) {
  return text_of(lines_of(info)[run.line]).substr(run.from, run.to - run.from);
}

// Whether `digit` is the check digit of `text`, by the weights 7, 3 and 1 in turn.
bool checks(char digit, std::string_view text) {
  constexpr int kWeights[] = {7, 3, 1};
  int sum = 0;
  for (size_t at = 0; at < text.size(); ++at) sum += value_of(text[at]) * kWeights[at % 3];
  return value_of(digit) == sum % 10;
}

// Whether six characters are a date YYMMDD, a year divisible by 4 taken for a leap year.
bool is_date(std::string_view text) {
  constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 6 || !std::ranges::all_of(text, is_digit)) return false;
  const auto number_at = [text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int month = number_at(2);
  const int day = number_at(4);
  const bool leap = number_at(0) % 4 == 0;
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string covered_text(const mrz_info_type& info, const Check& check) {
  std::string covered;
  for (const Run& run : check.covered) covered += text_at(info, run);
  return covered;
}

bool long_number_holds(const LongNumber& layout, const mrz_info_type& info) {
  const Run check = {layout.number.line, layout.number.to, layout.number.to + 1};
  const std::string_view rest = text_at(info, layout.overflow);
  const std::string_view tail = rest.substr(0, rest.find('<'));
  return text_at(info, check) == "<" && tail.size() >= 2 &&
         checks(tail.back(), std::string(text_at(info, layout.number)) +
                                 std::string(tail.substr(0, tail.size() - 1)));
}

// The fields of the zone whose check digits do not hold as read, joined by commas. The engine's
// results are not asked: with its repair they are those of the text that it changed to make a
// field hold, which is no reading of the zone; it gives none past a field that fails; and it fails
// a date that is no date, which dates_refusal judges apart, as a check digit vouches for the
// digits alone.
std::string failed_checks(const mrz_info_type& info, const ZoneLayout& layout, char code) {
  const auto named = [](const Check& check) { return !check.name.empty(); };
  const size_t checked = code == 'V'
                             ? layout.visa_checks
                             : static_cast<size_t>(std::ranges::count_if(layout.checks, named));
  std::string failed;
  for (size_t index = 0; index < checked; ++index) {
    const Check& check = layout.checks[index];
    const bool holds = checks(text_at(info, check.digit).front(), covered_text(info, check)) ||
                       (index == 0 && layout.long_number != nullptr &&
                        long_number_holds(*layout.long_number, info));
    if (!holds) failed += (failed.empty() ? "" : ", ") + std::string(check.name);
  }
  return failed;
}

// The dates of the layout that are no dates, each as "date of birth 740230, not a date", joined
// by semicolons; or nothing. A check digit vouches for the digits, not for the date.
std::string dates_refusal(const mrz_info_type& info, const ZoneLayout& layout) {
  std::string refused;
  for (const Check& check : layout.checks) {
    if (!check.is_date) continue;
    if (const std::string date = covered_text(info, check); !is_date(date)) {
      refused +=
          (refused.empty() ? "" : "; ") + std::string(check.name) + " " + date + ", not a date";
    }
  }
  return refused;
}

// Whether `code`, without the fillers that pad it, is one that a state or organisation has: of
// ISO 3166-1, in two letters or three, or one that ICAO adds.
bool is_country_code(std::string_view code) {
  code = code.substr(0, code.find_last_not_of('<') + 1);
  if (code.empty()) return false;
  if (std::ranges::find(kIcaoCodes, code) != std::end(kIcaoCodes)) return true;
  const std::wstring wide(code.begin(), code.end());
  return std::ranges::any_of(tavex::vel::mrz::countries(), [&wide](const auto& country) {
    return country.alpha3 == wide || country.alpha2 == wide;
  });
}

// Why the issuing state, or the nationality, is no reading of a code that a state or organisation
// has; or nothing. A nationality all fillers, or in digits as some national cards write it, is no
// code to judge.
std::string countries_refusal(const mrz_info_type& info, const ZoneLayout& layout) {
  const auto is_digit_or_filler = [](char c) { return (c >= '0' && c <= '9') || c == '<'; };
  std::string refused;
  if (const std::string_view state = text_at(info, kIssuingState); !is_country_code(state)) {
    refused = "issuing state " + std::string(state) + ", not a country's code";
  }
  const std::string_view nationality = text_at(info, layout.nationality);
  if (!nationality.empty() && !std::ranges::all_of(nationality, is_digit_or_filler) &&
      !is_country_code(nationality)) {
    refused += (refused.empty() ? "" : "; ") + ("nationality " + std::string(nationality)) +
               ", not a country's code";
  }
  return refused;
}

// Why the sex at `position` is not to be trusted: a code that ICAO does not give, or one read with
// no confidence; or nothing.
std::string sex_refusal(const mrz_info_type& info, const Run& position) {
  const std::string_view sex = text_at(info, position);
  if (sex.empty()) return "";
  if (kIcaoSexes.find(sex.front()) == std::string_view::npos) {
    return "sex " + std::string(sex) + ", not M, F, X or <";
  }
  const std::string_view confidence = confidence_of(lines_of(info)[position.line]);
  return position.from < confidence.size() && confidence[position.from] == '0'
             ? "sex " + std::string(sex) + " read with no confidence"
             : "";
}

// Why the lines are not to be printed, the refusal's words before and after the lines; empty for a
// whole zone that holds together. Whole is a layout of kWholeZones, a code that it takes, and no
// position filled in; holding together, check digits that hold, dates that are dates, an issuing
// state and a nationality that are codes of a state or an organisation, a sex that the layout
// gives, read with some confidence, and, in a layout without check digits, no position read with
// no confidence.
std::pair<std::string, std::string> reasons_of(const mrz_info_type& info) {
  constexpr char kPart[] = "only part of a machine-readable zone read";
  constexpr char kUntrusted[] = "a machine-readable zone read that cannot be trusted";
  const auto positions = [](size_t count, std::string_view what) {
    return " (" + std::to_string(count) + (count == 1 ? " position " : " positions ") +
           std::string(what) + ")";
  };
  if (const size_t filled = positions_filled_in(info); filled > 0) {
    return {kPart, positions(filled, "filled in")};
  }
  const ZoneLayout* const layout = layout_of(info);
  if (layout == nullptr) return {kPart, " (lines that make no whole layout)"};
  const char code = text_of(lines_of(info).front()).front();
  if (!layout->codes.empty() && layout->codes.find(code) == std::string_view::npos) {
    return {"a machine-readable zone read whose layout does not take its document code",
            " (code " + std::string(1, code) + " on " + std::to_string(layout->lines) +
                " lines of " + std::to_string(layout->length) + ")"};
  }
  std::string untrusted;
  const auto add = [&untrusted](const std::string& reason) {
    if (!reason.empty()) untrusted += (untrusted.empty() ? "" : "; ") + reason;
  };
  if (const std::string failed = failed_checks(info, *layout, code); !failed.empty()) {
    add("check digits that do not hold: " + failed);
  }
  add(dates_refusal(info, *layout));
  add(countries_refusal(info, *layout));
  add(sex_refusal(info, layout->sex));
  if (!untrusted.empty()) return {kUntrusted, " (" + untrusted + ")"};
  if (!layout->prefix.empty()) {
    if (const size_t guessed = positions_marked(info, '0', layout->prefix.size()); guessed > 0) {
      return {kUntrusted, positions(guessed, "read with no confidence")};
    }
  }
  return {};
}

// The lines, quoted as a refusal quotes them: with a blank between each two.
std::string quoted(std::span<const std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

// Whether `printed` are `lines`, but where the main library reads an O of theirs as 0: in the
// document number and the optional data, which it writes back into the lines that it hands out.
bool spelt_as(std::span<const std::string> printed, std::span<const std::string> lines) {
  const auto spelt = [](const std::string& printed_line, const std::string& line) {
    return std::ranges::equal(printed_line, line,
                              [](char p, char c) { return p == c || (c == 'O' && p == '0'); });
  };
  return !lines.empty() && std::ranges::equal(printed, lines, spelt);
}

}  // namespace

int read_zone(const eqpx_image_type& image, mrz_info_type& info) {
  info.read_mrz = 1;
  info.repair_check_digits = 0;
  return EQPX_GetMRZInfo(&info, image);
}

int read_repaired_zone(const eqpx_image_type& image, mrz_info_type& info) {
  info.read_mrz = info.repair_check_digits = 1;
  return EQPX_GetMRZInfo(&info, image);
}

std::vector<std::string> zone_lines(const mrz_info_type& info) {
  std::vector<std::string> lines;
  for (const auto& line : lines_of(info)) lines.emplace_back(text_of(line));
  return lines;
}

std::string refusal_of(const mrz_info_type& info) {
  const auto [refusal, reason] = reasons_of(info);
  if (refusal.empty()) return "";
  return refusal + ": " + quoted(zone_lines(info)) + reason;
}

std::string refusal_of(const mrz_info_type& info, std::span<const std::string> printed,
                       std::span<const std::string> repaired) {
  const std::vector<std::string> read = zone_lines(info);
  if (std::ranges::equal(read, printed)) return refusal_of(info);
  // Lines that the engine repaired, and that the main library then spelt with its own reading of
  // an O as 0, are those of a zone refused as read, in its words.
  if (spelt_as(printed, read) || spelt_as(printed, repaired)) {
    if (std::string refusal = refusal_of(info); !refusal.empty()) return refusal;
  }
  return "a machine-readable zone read that cannot be trusted: " + quoted(printed) +
         " (read again as " + (read.empty() ? "nothing" : quoted(read)) + ")";
}

int judge_printed(const eqpx_image_type& image, std::span<const std::string> printed,
                  std::string& refusal) {
  mrz_info_type info{};
  if (const int status = read_zone(image, info); status < 0) return status;
  std::vector<std::string> repaired;
  if (!std::ranges::equal(zone_lines(info), printed)) {
    mrz_info_type again{};
    if (const int status = read_repaired_zone(image, again); status < 0) return status;
    repaired = zone_lines(again);
  }
  refusal = refusal_of(info, printed, repaired);
  return 0;
}

}  // namespace capture

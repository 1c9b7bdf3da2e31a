/*
 * Picks corners or side equations out of a finished report by searching for the literal text
 * before each number. Text reports are searched from the start for each corner or side, so their
 * order there is free. JSON reports are read with one cursor that only moves forward, so the key
 * tables must follow the order in which the report is written.
 */
#include "engine/api/report/found_page.h"

#include <array>

#include "engine/api/text_scan.h"

namespace eqpx {
namespace {

// The key before each number of each corner or side. An empty key: the number follows directly.
template <size_t kNumbers>
using Keys = std::array<std::array<std::string_view, kNumbers>, 4>;

constexpr Keys<2> kTextCorners = {{{"TL: x, y"}, {"TR: x, y"}, {"BL: x, y"}, {"BR: x, y"}}};
constexpr Keys<4> kTextSides = {{{"Left:"}, {"Right:"}, {"Top:"}, {"Bottom:"}}};

constexpr Keys<2> kJsonCorners = {{
    {"\"TLx\": ", "\"TLy\": "},
    {"\"TRx\": ", "\"TRy\": "},
    {"\"BLx\": ", "\"BLy\": "},
    {"\"BRx\": ", "\"BRy\": "},
}};
// The spaces are part of the keys. They match the padded side labels that the preview section of
// json_report.cpp prints, so both must change together.
constexpr Keys<4> kJsonSides = {{
    {"\"Left\":   { \"a\":", "\"b\":", "\"c\":", "\"d\":"},
    {"\"Right\":  { \"a\":", "\"b\":", "\"c\":", "\"d\":"},
    {"\"Top\":    { \"a\":", "\"b\":", "\"c\":", "\"d\":"},
    {"\"Bottom\": { \"a\":", "\"b\":", "\"c\":", "\"d\":"},
}};

enum class Search { kEachFromStart, kInSequence };

template <size_t kNumbers>
Status copy_values(std::string_view report, const Keys<kNumbers>& keys, Search search,
                   String& out) {
  // Shared by all groups: a key without a number after it leaves the value of the group before, or
  // 0 in the first.
  std::array<double, kNumbers> values{};
  std::string_view cursor = report;
  for (const auto& group : keys) {
    if (search == Search::kEachFromStart) cursor = report;
    for (size_t i = 0; i < kNumbers; ++i) {
      EQPX_TRY(parse_double_after_key(group[i], cursor, values[i]));
    }
    // Printed only once the whole group is read, so `out` gets no half corner or side.
    for (double value : values) append_format(out, kNumbers == 2 ? "%10.4f," : "%16.8f,", value);
  }
  // Drops the comma after the last group. A failure returns earlier and leaves the comma in place.
  out.pop_back();
  return Status::kOk;
}

}  // namespace

Status parse_double_after_key(std::string_view key, std::string_view& text, double& value) {
  if (!skip_past(text, key)) return Status::kBadExternalPage;
  scan_number(text, value);
  return Status::kOk;
}

Status read_corners_from_json_report(std::string_view report, tetragon_type& corners) {
  for (size_t i = 0; i < kJsonCorners.size(); ++i) {
    // kCorners must have the order of kJsonCorners: top left, top right, bottom left, bottom
    // right.
    double_point_type& corner = corners.*numeric::kCorners[i];
    EQPX_TRY(parse_double_after_key(kJsonCorners[i][0], report, corner.x));
    EQPX_TRY(parse_double_after_key(kJsonCorners[i][1], report, corner.y));
  }
  return Status::kOk;
}

Status copy_corners_from_text_report(std::string_view report, String& out) {
  return copy_values(report, kTextCorners, Search::kEachFromStart, out);
}

Status copy_corners_from_json_report(std::string_view report, String& out) {
  return copy_values(report, kJsonCorners, Search::kInSequence, out);
}

Status copy_sides_from_text_report(std::string_view report, String& out) {
  return copy_values(report, kTextSides, Search::kEachFromStart, out);
}

Status copy_sides_from_json_report(std::string_view report, String& out) {
  return copy_values(report, kJsonSides, Search::kInSequence, out);
}

}  // namespace eqpx

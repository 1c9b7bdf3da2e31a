// The pre-crop's exported readers of reports and operations strings.
#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/operations/tokens.h"
#include "engine/api/text_scan.h"

using namespace eqpx;

namespace {

using Text = std::string_view;

// Text lines in a report use the same corner names as the page, so the searches for the page's
// values start after this heading.
constexpr Text kPageSection = "\"Page Detection\"";

// From a quoted corner name, over its colon and blank, to its number.
constexpr size_t kNameToValue = 7;

// What follows the first `mark`; nothing if there is none.
Text after(Text text, Text mark) { return after_first(text, mark).value_or(""); }

// Cuts the next piece off the front of text, passing over separators before it. From { "TLx": 12,
// "TLy": 34 it yields the brace, "TLx", 12, "TLy" and 34 in turn, and an empty piece once the text
// is used up.
Text take_piece(Text& text) {
  constexpr Text kSeparators = ",: ";
  skip_any_of(text, kSeparators);
  const Text piece = text.substr(0, text.find_first_of(kSeparators));
  text.remove_prefix(piece.size());
  return piece;
}

// Points into the given corners, which must outlive the result. The order is that of the values in
// a report line, and also that of the names in FixupCorners; all three must change together.
std::array<int*, 8> coordinates_of(mpc_corners& corners) {
  auto& [tl, tr, bl, br] = corners;
  return {&tl.x, &tl.y, &tr.x, &tr.y, &bl.x, &bl.y, &br.x, &br.y};
}

// Goes by position alone: a name is skipped unread before each number.
void read_corners(Text text, mpc_corners& corners) {
  take_piece(text);  // The opening brace.
  for (int* coordinate : coordinates_of(corners)) {
    take_piece(text);
    *coordinate = parse_int(take_piece(text));
  }
}

}  // namespace

// Stores one line at an index that the caller chooses and leaves line_count alone. Returns the y
// of the line's bottom right corner, or 0 for bad arguments.
int StoreLineInfo(mpc_state* state, const char* line_text, int index) {
  if (!state || !line_text || index < 0 || index >= MPC_MAX_LINES) return 0;
  read_corners(line_text, state->lines[index]);
  return state->lines[index].bottom_right.y;
}

int ParseTextLines(mpc_state* state, const char* report) {
  return guarded([&] {
    EQPX_TRY(required(state, report));
    Text rest = report;
    // line_count serves as the index while reading, so it counts just the lines read in full and
    // stops at the array's size.
    for (state->line_count = 0; state->line_count < MPC_MAX_LINES; ++state->line_count) {
      const size_t start = rest.find("{ \"TLx\":");
      const size_t end = rest.find("\"Length\":", start);
      // Covers both misses: when the start isn't found, the search for the end begins past the
      // text and finds nothing either.
      if (end == rest.npos) break;
      read_corners(rest.substr(start, end - start), state->lines[state->line_count]);
      // Goes on from the end of this line, or the next search would find the same line again.
      rest.remove_prefix(end);
    }
    return Status::kOk;
  });
}

int FixupCorners(mpc_state* state, const char* report) {
  return guarded([&] {
    EQPX_TRY(required(state, report));
    // The section runs to the end of the report, so its data is null-terminated, as fixVal needs.
    // Without the section it is empty and the corners keep their former values.
    const Text section = after(report, kPageSection);
    const auto coordinates = coordinates_of(state->found);
    for (int i = 0; const char* name : {"\"TLx\"", "\"TLy\"", "\"TRx\"", "\"TRy\"", "\"BLx\"",
                                        "\"BLy\"", "\"BRx\"", "\"BRy\""}) {
      // Looks for the name first, because fixVal returns 0 for a missing name, which would pass
      // for a real coordinate of 0.
      if (section.find(name) != section.npos) *coordinates[i] = fixVal(section.data(), name);
      ++i;
    }
    return Status::kOk;
  });
}

int ParseRectangularization(mpc_state* state, const char* report) {
  return guarded([&] {
    EQPX_TRY(required(state, report));
    state->rotation_angle = 0;
    // A mark that is missing gives an empty text, which the remaining searches carry through to
    // the test below.
    const Text rest =
        after(after(after(report, kPageSection), "Max Deviation from 90 in degrees"), ":");
    const Text value = rest.substr(0, rest.find('\n'));
    // The value must leave room for its terminator. One that is missing or too long leaves the
    // earlier deviation in place.
    if (!rest.empty() && value.size() < sizeof state->deviation) copy_text(state->deviation, value);
    return Status::kOk;
  });
}

int ParseAutoRotation(mpc_state* state, const char* report) {
  return guarded([&] {
    EQPX_TRY(required(state, report));
    const Text done =
        after(after(report, "Auto Orientation"), "\"Auto Orientation has been done\": true");
    const int angle = parse_int(after(done, "Image rotated counterclockwise by angle\": "));
    // Keeps quarter turns and stores 0 for any other number.
    state->rotation_angle = angle == 90 || angle == 180 || angle == 270 ? angle : 0;
    return Status::kOk;
  });
}

int SetIntPropertyFromOps(const char* operations, const char* token, int* value, int minimum,
                          int maximum) {
  return guarded([&] {
    EQPX_TRY(required(operations, token, value));
    // The last occurrence of the token counts, so a setting appended later overrides an earlier
    // one.
    const char* found = strstr_last(operations, token);
    // A missing token is no error: the value keeps what the caller put there.
    if (!found) return Status::kOk;
    const char* digits = found + std::strlen(token);
    // Read wider than int, so that a number beyond int's range lies outside every range of ints
    // rather than being taken for the nearest int.
    const long long number = std::strtoll(digits, nullptr, 10);
    // A refused number leaves the value untouched. Both ends of the range are allowed.
    if (!good_integer_string(digits) || number < minimum || number > maximum) {
      return return_error(Status::kFileOpen);
    }
    *value = static_cast<int>(number);
    return Status::kOk;
  });
}

int fixVal(const char* text, const char* name) {
  if (!text || !name) return 0;
  // The step to the number fits a name of five characters with its quotes: in "TLx": 12 the digits
  // start seven characters on. The length test keeps a report that breaks off right after the name
  // from being read past its end.
  const char* found = std::strstr(text, name);
  return found && strnlen(found, kNameToValue) == kNameToValue ? parse_int(found + kNameToValue)
                                                               : 0;
}

int good_integer_string(const char* text) { return text && token_value_is_integer(text); }

// Returns a pointer into text, so it lives no longer than text does.
const char* strstr_last(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  const size_t at = Text(text).rfind(pattern);
  return at == Text::npos ? nullptr : text + at;
}

// Cuts the path at its last backslash and returns the length left: C:\scans\a.tif gives C:\scans
// and 8. A path without a backslash stays whole. The folder buffer may be the path itself, which
// is then cut in place.
int ParentFolder(const char* path, char* folder, int size) {
  if (!path || !folder || size <= 0) return 0;
  if (path != folder) copy_text({folder, static_cast<size_t>(size)}, path);
  if (char* last = std::strrchr(folder, '\\')) *last = '\0';
  return static_cast<int>(std::strlen(folder));
}

int set_error(int code) { return code_of(return_error(static_cast<Status>(code))); }

// The version, the small services on texts, and the calls that this platform does not support.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/operations/tokens.h"
#include "engine/core/card_number.h"
#include "engine/core/string_match.h"
#include "engine/core/text.h"

using namespace eqpx;

namespace {

// Answers small requests that need no image: the version, a test for operations tokens, a card
// number's check digit and the comparison of two strings. The version and the token test work at
// any time, while the others need a started engine. The calls that are not supported share one
// function, which gives kUnknownFileType once the engine is started.
int unsupported_call() {
  return guarded_when_started([] { return Status::kUnknownFileType; });
}

// The host's counters may hold anything: a sum that would pass INT_MAX stays there.
void add_saturating(int& counter, int count) {
  int sum = 0;
  // The builtin returns true when the sum does not fit, and the sign of `count` then tells which
  // end was passed: INT_MAX - 1 plus 5 stays at INT_MAX.
  counter = __builtin_add_overflow(counter, count, &sum) ? (count > 0 ? INT_MAX : INT_MIN) : sum;
}

}  // namespace

void EQPX_GetVersion(char* buffer, int length) {
  if (buffer) copy_text(std::span(buffer, std::max(length, 0)), "3.7.0.425");
}

int EQPX_IsOperationsToken(const char* text) { return text && is_token(text) ? 1 : 0; }

int EQPX_VerifyCreditCardCheckDigit(const char* number, int* valid) {
  return guarded_when_started([&] {
    EQPX_TRY(required(number, valid));
    *valid = card_number_check(number);
    return Status::kOk;
  });
}

int EQPX_MatchStrings(int method, const char* first, const char* second, char* edits,
                      int* insertions, int* deletions, int* substitutions) {
  return guarded_when_started([&] {
    // Needed because the choice below would run any unknown method as edit distance.
    if (method < EQPX_MATCH_BY_DELETIONS || method > EQPX_MATCH_BY_EDIT_DISTANCE) {
      return Status::kImageParam;
    }
    EQPX_TRY(required(first, second, edits, insertions, deletions, substitutions));
    const std::optional<StringMatch> match =
        method == EQPX_MATCH_BY_DELETIONS    ? match_strings_by_deletions(first, second)
        : method == EQPX_MATCH_BY_DIFFERENCE ? match_strings_by_difference(first, second)
                                             : match_strings_by_edit_distance(first, second);
    // Without a match the counts come from match_by_length and are assigned, not added. Only one
    // of insertions and deletions is written; the other, and `edits`, keep what the host had.
    if (!match) {
      const StringMatch rough = match_by_length(first, second);
      *(rough.insertions > 0 ? insertions : deletions) = rough.insertions + rough.deletions;
      *substitutions = rough.substitutions;
      return Status::kOk;
    }
    // Edit distance reports this pair alone. The other methods add to the host's counters, so that
    // a host can total several pairs: 4 insertions before and 2 now give 6. Those counters must be
    // set before the first call.
    if (method == EQPX_MATCH_BY_EDIT_DISTANCE) *insertions = *deletions = *substitutions = 0;
    add_saturating(*insertions, match->insertions);
    add_saturating(*deletions, match->deletions);
    add_saturating(*substitutions, match->substitutions);
    // Unlike the counters, the edits are replaced on each matched call.
    std::strcpy(edits, match->edits.c_str());
    return Status::kOk;
  });
}

int EQPX_ConvertImageStreamToCompressedPdfStream() { return unsupported_call(); }

int EQPX_ConvertImageStreamToCompressedPdfStreamEx() { return unsupported_call(); }

int EQPX_CreateXMLZoneDescription() { return unsupported_call(); }

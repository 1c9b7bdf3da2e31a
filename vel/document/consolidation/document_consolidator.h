// Merges the fields of one document, normally a machine-readable zone's, into another.
#pragma once

#include <string>
#include <string_view>

#include "vel/document/document.h"

namespace tavex::vel::document {

// Holds no state; its tables are constants. A merge throws std::runtime_error when a source label
// stands twice in either document, and what was merged until then stays.
class DocumentConsolidator {
 public:
  // mergeFieldsInto, after handleMRZDocument: the two documents may change places. Throws unless
  // `single_label` is set.
  static void mergeFields(Document& source, Document& target, bool single_label,
                          bool take_source_location, bool confirm_matches);

  // Adds the source's fields that the target lacks, and settles the others by restored accents
  // and by confidence. `take_source_location` moves a replaced field to the source's rectangle
  // and page, with page 0 taken as page 1. `confirm_matches` raises the confidence of values that
  // agree but for letter case.
  static void mergeFieldsInto(const Document& source, Document& target, bool take_source_location,
                              bool confirm_matches);

  // Exchanges the documents when the target is the zone's, which a field on a page with "MRZ" in
  // its label shows. Tells whether it did.
  static bool handleMRZDocument(Document& source, Document& target);

  // The value of the first "CountryShort" field, or empty.
  static std::wstring getCountry(const Document& document);

  // Confirms or replaces the target's printed value when the source's plain one spells accented
  // letters (see restoration.h). Tells whether it did either.
  static bool handleSpecialCharacter(std::wstring_view country, const Field& source, Field& target);

  // The edit distance, whatever the letter case, over the greater length: from 0 to 1.
  static float computeDifference(std::wstring_view a, std::wstring_view b);
  static unsigned levenshteinDistance(std::wstring_view a, std::wstring_view b);

  // Joins a first and a middle name that the full name shows to be one hyphenated name.
  static void fixHyphenInNameFields(Document& document);

  // The character at `index`, or 0 beyond the end.
  static wchar_t getWcharacterAt(std::wstring_view text, unsigned index) {
    return index < text.size() ? text[index] : L'\0';
  }
};

}  // namespace tavex::vel::document

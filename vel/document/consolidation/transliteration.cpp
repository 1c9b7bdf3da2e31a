/*
 * Holds two constant tables and searches them from top to bottom. One gives the plain spellings of
 * an accented letter, whatever the country; the other tells, for a country, which accented letter
 * stands behind a letter pair and a misread character. The results point into constant data, so
 * they stay valid after the call.
 */
#include "vel/document/consolidation/transliteration.h"

#include "jnx/utilities/letters.h"

namespace tavex::vel::document {
namespace {

struct Transliteration {
  std::wstring_view plain_form;
  std::wstring_view letters;
};

// Longer forms come first, so that "UE" is tried before "U". Of thorn and eng only the small
// letters have a form.
constexpr Transliteration kTransliterations[] = {
    {L"NXX", L"Ñ"},        {L"UXX", L"Ü"},       {L"AA", L"Å"},    {L"AE", L"ÄÆ"},
    {L"IJ", L"Ĳ"},         {L"OE", L"ÖØŒ"},      {L"SS", L"ß"},    {L"TH", L"þ"},
    {L"UE", L"Ü"},         {L"A", L"ÀÁÂÃÄÅĀĂĄ"}, {L"C", L"ÇĆĈĊČ"}, {L"D", L"ĎĐ"},
    {L"E", L"ÈÉÊËĒĔĖĘĚ"},  {L"G", L"ĜĞĠĢ"},      {L"H", L"ĤĦ"},    {L"I", L"ÌÍÎÏĨĪĬĮİ"},
    {L"J", L"Ĵ"},          {L"K", L"Ķ"},         {L"L", L"ĹĻĽĿŁ"}, {L"N", L"ÑŃŅŇŋ"},
    {L"O", L"ÒÓÔÕÖŌŎŐ"},   {L"R", L"ŔŖŘ"},       {L"S", L"ŚŜŞŠ"},  {L"T", L"ŢŤŦ"},
    {L"U", L"ÙÚÛÜŨŪŬŮŰŲ"}, {L"W", L"Ŵ"},         {L"Y", L"ÝŶŸ"},   {L"Z", L"ŹŻŽ"},
};

// Country, the zone's pair, the character the print shows, the letter to put back. German ß has
// two rows, as it may be read as B or as 3.
constexpr SpecialCharacterRule kSpecialCharacterRules[] = {
    {L"SWE", L"AE", L'A', L'Ä'}, {L"NOR", L"AA", L'A', L'Å'}, {L"NOR", L"OE", L'O', L'Ø'},
    {L"DEU", L"OE", L'O', L'Ö'}, {L"DEU", L"UE", L'U', L'Ü'}, {L"DEU", L"SS", L'B', L'ß'},
    {L"DEU", L"SS", L'3', L'ß'},
};

// Keeps the table's order, on which callers that take the first fitting form depend: Ü gives
// "UXX", "UE", "U".
std::vector<std::wstring_view> listedFormsOf(wchar_t letter) {
  std::vector<std::wstring_view> forms;
  for (const Transliteration& row : kTransliterations) {
    if (row.letters.find(letter) != std::wstring_view::npos) forms.push_back(row.plain_form);
  }
  return forms;
}

}  // namespace

// The letter itself is tried before its capital, because þ and ŋ are listed only as small letters.
// For ü the first search finds nothing and the second uses Ü.
std::vector<std::wstring_view> plainFormsOf(wchar_t letter) {
  std::vector<std::wstring_view> forms = listedFormsOf(letter);
  return forms.empty() ? listedFormsOf(jnx::utilities::toUpper(letter)) : forms;
}

const SpecialCharacterRule* findSpecialCharacterRule(std::wstring_view country,
                                                     std::wstring_view zone_text,
                                                     wchar_t visual_character) {
  for (const SpecialCharacterRule& rule : kSpecialCharacterRules) {
    if (rule.country == country && rule.zoneText == zone_text &&
        rule.visualCharacter == visual_character) {
      return &rule;
    }
  }
  return nullptr;
}

}  // namespace tavex::vel::document

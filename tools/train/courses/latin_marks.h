// The accented letters and the special symbols of the Latin networks.
#pragma once

#include <string_view>

namespace train {

struct MarkedLetters {
  char mark;  // The diacritic network's label.
  std::u32string_view letters;
  std::string_view bases;
};

inline constexpr MarkedLetters kMarkedLetters[] = {
    {'^', U"ÂÊÎÔÛâêîôû", "AEIOUaeiou"},
    {':', U"ÄËÏÖÜŸäëïöüÿ", "AEIOUYaeiouy"},
    {'\'', U"ÁĆÉÍĹŃÓŔŚÚÝŹáćéíĺńóŕśúýź", "ACEILNORSUYZaceilnorsuyz"},
    {'`', U"ÀÈÌÒÙàèìòù", "AEIOUaeiou"},
    {'v', U"ČĎĚŇŘŠŤŽčěňřšž", "CDENRSTZcenrsz"},
    {'.', U"ĖİŻėż", "EIZez"},
    {'o', U"ÅŮåů", "AUau"},
    {'"', U"ŐŰőű", "OUou"},
    {'~', U"ÃÑÕãñõ", "ANOano"},
    {',', U"Ľďľť", "Ldlt"},
    {')', U"ÇĢĶĻŅŖŞŢçķļņŗşţ", "CGKLNRSTcklnrst"},
    {'(', U"ĄĘĮŲąęįųĂĞăğ", "AEIUaeiuAGag"},
    {'/', U"ŁØłø", "LOlo"},
    {'-', U"ĀĒĪŌŪāēīōū", "AEIOUaeiou"},
    {'_', U"Đđ", "Dd"},
};

// In the order of the symbol network's outputs.
inline constexpr std::u32string_view kLatinSymbols = U"ÆŒæœßðÞþ¿¡«»€£©®™";

struct Spelling {
  char base;
  char mark;  // 0 for none.
};

// Any character but those above spells itself.
constexpr Spelling spell(char32_t character) {
  if (character == U'ı') return {'i', 0};
  for (const MarkedLetters& row : kMarkedLetters) {
    if (const size_t at = row.letters.find(character); at != row.letters.npos) {
      return {row.bases[at], row.mark};
    }
  }
  return {static_cast<char>(character), 0};
}

}  // namespace train

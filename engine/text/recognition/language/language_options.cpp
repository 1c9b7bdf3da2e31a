/*
 * Translates country and language codes into what a text line needs to know: language flags,
 * letter and mark pairs, and extra letters. Countries are first replaced by their languages, then
 * the languages named directly are added, and each one is looked up in the letter table. A
 * language may turn up several times, which does no harm because flags are only set and pairs and
 * letters are added only if absent. Unknown codes are skipped without an error.
 */
#include "engine/text/recognition/language/language_options.h"

#include <algorithm>

#include "engine/core/text.h"

namespace eqpx {
namespace {

struct LanguageLetters {
  std::string_view code;
  // A list that is not empty starts and ends with a semicolon. expand_diacritic_list depends on
  // the closing one, since it ignores whatever follows the last semicolon.
  std::string_view mark_list;      // Base letters, each followed by the marks that it takes.
  std::string_view extra_letters;  // Windows-1252.
};

constexpr LanguageLetters kLanguages[] = {
    {"SQI", ";A^:~;a^:~;C);c);E^:~;e^:~;I~;i~;O^~;o^~;U~;u~;Y~;y~;", ""},
    {"BOS", ";C'v;c'v;D_;d_;Sv;sv;Zv;zv;", ""},
    {"CAT", ";C);c);", ""},
    {"HRV", ";C'v;c'v;D_;d_;Sv;sv;Zv;zv;", ""},
    {"CES", ";A';a';Cv;cv;Dv;dv;E'v;e'v;I';i';Nv;nv;O';o';Rv;rv;Sv;sv;Tv;t,;U'v;u'v;Y';y';Zv;zv;",
     ""},
    {"DAN", ";Ao;ao;E';e';O/;o/;", "\xAB\xBB"},
    {"NLD", ";E':;e':;I:;i:;O':;o':;U:;u:;Zv;zv;", ""},
    {"ENG", "", ""},
    {"EST", ";A:;a:;O:~;o:~;Sv;sv;U:;u:;Zv;zv;", ""},
    {"FIN", ";A:o;a:o;O:;o:;", "\xBB"},
    {"FRA", ";A`^;a`^;C);c);E'`^:;e'`^:;I^:;i^:;O^;o^;U`^:;u`^:;Y:;y:;",
     "\xC6\x8C\xE6\x9C\xAB\xBB"},
    {"DEU", ";A:;a:;O:;o:;U:;u:;", "\xDF\xAB\xBB"},
    {"GRN", ";A~;a~;E~;e~;G~;g~;I~;i~;N~;n~;O~;o~;U~;u~;Y~;y~;", ""},
    {"HAT", ";E`;e`;O`;o`;", ""},
    {"HUN", ";A';a';E';e';I';i';O':\";o':\";U':\";u':\";", ""},
    {"ISL", ";A';a';D_;E';e';I';i';O':;o':;U';u';Y';y';", "\xF0\xDE\xFE"},
    {"IND", "", ""},
    {"GLE", ";A';a';E';e';I';i';O';o';U';u';", ""},
    {"ITA", ";A`;a`;E'`;e'`;I`;i`;O'`;o'`;U`;u`;", "\xAB\xBB"},
    {"LAV", ";A-;a-;Cv;cv;E-;e-;G);g';I-;i-;K);k);L);l);N);n);Sv;sv;U-(;u-(;Zv;zv;", ""},
    {"LIT", ";A(;a(;Cv;cv;E.(;e.(;I(;i(;Sv;sv;U-(;u-(;Zv;zv;", ""},
    {"LTZ", ";A:;a:;E':;e':;", ""},
    {"MLT", ";C.;c.;G.;g.;H_;h_;Z.;z.;", ""},
    {"MNE", ";C'v;c'v;D_;d_;Sv;sv;Zv;zv;", ""},
    {"NOR", ";A^o;a^o;E'`^;e'`^;O'`^/;o'`^/;", "\xAB\xBB"},
    {"POL", ";A(;a(;C';c';E(;e(;L/;l/;N';n';O';o';S';s';Z'.;z'.;", ""},
    {"POR", ";A'`^~;a'`^~;C);c);E'^;e'^;I';i';O'^~;o'^~;U':;u':;", "\xAB\xBB"},
    {"RON", ";A^v;a^v;I^;i^;S);s);T);t);", "\xAB\xBB"},
    {"SRP", ";C'v;c'v;D_;d_;Sv;sv;Zv;zv;", ""},
    {"SLK",
     ";A':;Cv;cv;Dv;d,;E';e';I';i';L',;l',;Nv;nv;O'^;o'^;Rv;r';Sv;sv;Tv;t,;U';u';Y';y';Zv;zv;", ""},
    {"SLV", ";Cv;cv;Sv;sv;Zv;zv;", ""},
    {"SPA", ";A';a';E';e';I';i';N~;n~;O';o';U':;u':;", "\xBF\xA1\xAB\xBB"},
    {"SWE", ";A:o;a:o;E';e';O:;o:;", "\xBB"},
    {"TUR", ";A^;a^;C);c);Gv;gv;I.^;i.^;O:;o:;S);s);U^:;u^:;", "\xAB\xBB"},
};

struct Country {
  std::string_view code;
  // Codes of three letters with one space between them, as for_each_code expects.
  std::string_view languages;
};

constexpr Country kCountries[] = {
    {"ARG", "SPA"},         {"BOL", "SPA"},         {"BRA", "POR"},     {"CHL", "SPA"},
    {"COL", "SPA"},         {"ECU", "SPA"},         {"GUY", "ENG"},     {"PRY", "SPA GRN"},
    {"PER", "SPA"},         {"SUR", "NLD"},         {"URY", "SPA"},     {"VEN", "SPA"},
    {"ATG", "ENG"},         {"BHS", "ENG"},         {"BRB", "ENG"},     {"BLZ", "ENG"},
    {"CAN", "ENG FRA"},     {"CRI", "SPA"},         {"CUB", "SPA"},     {"DMA", "ENG"},
    {"DOM", "SPA"},         {"SLV", "SPA"},         {"GRD", "ENG"},     {"GTM", "SPA"},
    {"HTI", "FRA HAT"},     {"HND", "SPA"},         {"JAM", "ENG"},     {"MEX", "SPA"},
    {"NIC", "SPA"},         {"PAN", "SPA"},         {"KNA", "ENG"},     {"LCA", "ENG"},
    {"VCT", "ENG"},         {"TTO", "ENG"},         {"USA", "ENG"},     {"AUT", "DEU"},
    {"BEL", "NLD FRA DEU"}, {"FRA", "FRA"},         {"DEU", "DEU"},     {"LIE", "DEU"},
    {"LUX", "LTZ DEU FRA"}, {"MCO", "FRA"},         {"NLD", "NLD"},     {"CHE", "DEU FRA ITA RON"},
    {"DNK", "DAN"},         {"ISL", "ISL"},         {"IRL", "ENG GLE"}, {"FIN", "FIN"},
    {"NOR", "NOR"},         {"SWE", "SWE"},         {"GBR", "ENG"},     {"ALB", "SQI"},
    {"AND", "CAT"},         {"BIH", "BOS HRV SRP"}, {"HRV", "HRV"},     {"ITA", "ITA"},
    {"RKS", "SQI SRP"},     {"MLT", "MLT ENG"},     {"MNE", "MNE"},     {"PRT", "POR"},
    {"SMR", "ITA"},         {"SVK", "SLK"},         {"SVN", "SLV"},     {"ESP", "SPA"},
    {"TUR", "TUR"},         {"VAT", "ITA"},         {"CZE", "CES"},     {"HUN", "HUN"},
    {"LVA", "LAV"},         {"LTU", "LIT"},         {"MDA", "RON"},     {"POL", "POL"},
    {"ROU", "RON"},         {"SRB", "SRP"},         {"IND", "ENG"},
};

template <class Visitor>
void for_each_code(std::string_view list, Visitor visit) {
  constexpr size_t kCodeLength = 3;
  // Each step passes a code and one separator, whatever that is: "DEU FRA ITA" is cut at 0, 4 and
  // 8. An empty list gives no visits, and a tail that is too short is passed on but matches no
  // code.
  for (size_t at = 0; at < list.size(); at += kCodeLength + 1) visit(list.substr(at, kCodeLength));
}

// The two lists must not be mixed, because some codes occur in both senses: "SLV" as a country
// leads to SPA, but as a language it has its own letters. The visitor is passed by value, so it
// should keep its results in something it refers to.
template <class Visitor>
void for_each_language(std::string_view countries, std::string_view languages, Visitor visit) {
  for_each_code(countries, [&](std::string_view code) {
    const Country* country = std::ranges::find(kCountries, code, &Country::code);
    // CHE, for example, becomes four visits: DEU, FRA, ITA and RON.
    if (country != std::end(kCountries)) for_each_code(country->languages, visit);
  });
  for_each_code(languages, visit);
}

}  // namespace

void set_language_options_from_country(text_line_type& line, std::string_view countries,
                                       std::string_view languages) {
  // The flags are replaced, while the marks and letters below are added to what the line already
  // has. A second call therefore widens those two but leaves only its own flags.
  line.language_flags = parse_country_options(countries, languages);
  for_each_language(countries, languages, [&](std::string_view code) {
    const LanguageLetters* language = std::ranges::find(kLanguages, code, &LanguageLetters::code);
    // A language without a row still has its flag if its code is known there; it merely adds no
    // letters.
    if (language == std::end(kLanguages)) return;
    expand_diacritic_list(language->mark_list, line.diacritic_list);
    for (char letter : language->extra_letters) {
      // For BEL the French row adds six letters, and of the three in the German row only one is
      // new.
      if (!is_one_of(letter, line.accent_letters)) line.accent_letters += letter;
    }
  });
}

language_flags_type parse_country_options(std::string_view countries, std::string_view languages) {
  // All flags start out false, as the call below can only set them.
  language_flags_type flags{};
  for_each_language(countries, languages,
                    [&](std::string_view code) { set_language_options_from_codes(code, flags); });
  return flags;
}

void set_language_options_from_codes(std::string_view text, language_flags_type& flags) {
  for (int language = 0; language < kLanguageCount; ++language) {
    // The code is searched for anywhere in the text, so a whole list of codes works as well as a
    // single one. Flags that are already set stay set.
    if (text.find(kLanguageCodes[language]) != text.npos) flags[language] = true;
  }
}

// Splits grouped marks into single pairs: ";A:o;a:o;" becomes ";A:;Ao;a:;ao;", the form in which
// lists_diacritic looks them up.
void expand_diacritic_list(std::string_view mark_list, String& diacritic_list) {
  for (size_t end; (end = mark_list.find(';')) != mark_list.npos;
       mark_list.remove_prefix(end + 1)) {
    // The semicolon at the start of a list makes an empty entry with `end` at 0, for which this
    // loop does not run.
    for (size_t mark = 1; mark < end; ++mark) {
      const String pair = {mark_list[0], mark_list[mark], ';'};
      // The closing semicolon is part of the search, so only a complete pair counts as present.
      if (diacritic_list.find(pair) != String::npos) continue;
      // Only the first pair needs a semicolon put in front; later ones use the one that closes the
      // pair before.
      if (diacritic_list.empty()) diacritic_list = ";";
      diacritic_list += pair;
    }
  }
}

}  // namespace eqpx

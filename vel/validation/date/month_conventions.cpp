#include "vel/validation/date/month_conventions.h"

#include <boost/algorithm/string/replace.hpp>
#include <utility>

#include "jnx/utilities/letters.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::equalsIgnoringCase;

constexpr MonthConventions kEnglish = {{L"jan", L"feb", L"mar", L"apr", L"may", L"jun", L"jul",
                                        L"aug", L"sep", L"oct", L"nov", L"dec"},
                                       L"([JFMASOND][AaEePpUuCcOo][NnBbRrYyLlGgPpTtVvCc])"};
constexpr MonthConventions kSpanish = {
    {L"ene", L"feb", L"mar", L"abr", L"may", L"jun", L"jul", L"ago", L"sep", L"oct", L"nov",
     L"dic"},
    L"([EeFfMmAaJjSsOoNnDd][NnEeAaBbUuGgCcOoIi][EeBbRrYyNnLlOoPpTtVvCc])"};
constexpr MonthConventions kPortuguese = {{L"jan", L"fev", L"mar", L"abr", L"mai", L"jun", L"jul",
                                           L"ago", L"set", L"out", L"nov", L"dez"},
                                          L"([JFMASOND][AaEeBbUuGgOo][NnVvRrIiLlOoTtZz])"};
constexpr MonthConventions kDutch = {{L"jan", L"feb", L"maa", L"apr", L"mei", L"jun", L"jul",
                                      L"aug", L"sep", L"okt", L"nov", L"dec"},
                                     L"([JFMASOND][AaEePpUuKkOo][NnBbAaRrIiLlGgPpTtVvCc])"};
constexpr MonthConventions kIrish = {
    {L"ean", L"fea", L"mar", L"aib", L"bea", L"mei", L"iui", L"lun", L"mfo", L"dfo", L"sam",
     L"nol"},
    L"(([EFMABILDSN][AaEeIiUuFfOo][NnAaRrBbIiOoMmLl])|([Mm][Ee])|([Ss][Aa]))",
    {L"MEI", L"SAM"}};

constexpr std::pair<std::wstring_view, const MonthConventions*> kCountries[] = {
    {L"ARG", &kSpanish},    {L"COL", &kSpanish}, {L"MEX", &kSpanish}, {L"ESP", &kSpanish},
    {L"BRA", &kPortuguese}, {L"NLD", &kDutch},   {L"IRL", &kIrish},
};

// Only the first of these that occurs in a value is applied.
constexpr std::pair<std::wstring_view, std::wstring_view> kBilingualForms[] = {
    {L"JAN/JANV", L"JAN/JAN"},  {L"FEB/FEVR", L"FEB/FEB"}, {L"MAR/MARS", L"MAR/MAR"},
    {L"APR/AVRIL", L"APR/APR"}, {L"JUN/JUIN", L"JUN/JUN"}, {L"JUL/JUIL", L"JUL/JUL"},
    {L"AUG/AOUT", L"AUG/AUG"},  {L"SEP/SEPT", L"SEP/SEP"}, {L"ME/JUN", L"MEI/JUN"},
    {L"SA/NOV", L"SAM/NOV"},
};

}  // namespace

const MonthConventions& MonthConventions::of(std::wstring_view countryCode) {
  for (const auto& [code, conventions] : kCountries) {
    if (equalsIgnoringCase(code, countryCode)) return *conventions;
  }
  return kEnglish;
}

std::wstring MonthConventions::widenShortName(std::wstring value, size_t position) const {
  constexpr size_t kShortLength = 2;
  if (position + kShortLength > value.size()) return value;
  const std::wstring printed = value.substr(position, kShortLength + 1);
  for (std::wstring_view name : namesWithShortForm) {
    if (equalsIgnoringCase(printed.substr(0, kShortLength), name.substr(0, kShortLength)) &&
        !equalsIgnoringCase(printed, name)) {
      value.insert(position + kShortLength, 1, name.back());
    }
  }
  return value;
}

std::wstring shortenBilingualMonths(std::wstring value) {
  for (const auto& [printed, shortened] : kBilingualForms) {
    if (value.find(printed) == std::wstring::npos) continue;
    boost::replace_all(value, printed, shortened);
    break;
  }
  return value;
}

}  // namespace tavex::vel::validation

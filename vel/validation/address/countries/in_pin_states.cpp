// The states of Indian PIN codes, by prefix.

#include <map>

#include "vel/validation/address/countries/in_address.h"

namespace tavex::vel::validation {
namespace {

using PrefixTable = std::map<std::wstring, std::wstring>;

// Three-digit prefixes, which take precedence over the two-digit ones that they begin with.
PrefixTable threeDigitPrefixes() {
  return {{L"403", L"GOA"},         {L"795", L"MANIPUR"},
          {L"793", L"MEGHALAYA"},   {L"794", L"MEGHALAYA"},
          {L"796", L"MIZORAM"},     {L"797", L"NAGALAND"},
          {L"798", L"NAGALAND"},    {L"737", L"SIKKIM"},
          {L"799", L"TRIPURA"},     {L"744", L"ANDAMAN AND NICOBAR ISLANDS"},
          {L"682", L"LAKSHADWEEP"}, {L"625", L"DAMAN AND DIU"},
          {L"244", L"UTTARAKHAND"}, {L"246", L"UTTARAKHAND"},
          {L"247", L"UTTARAKHAND"}, {L"248", L"UTTARAKHAND"},
          {L"249", L"UTTARAKHAND"}, {L"254", L"UTTARAKHAND"},
          {L"262", L"UTTARAKHAND"}, {L"263", L"UTTARAKHAND"},
          {L"605", L"PUDUCHERRY"}};
}

struct PrefixRange {
  int first;
  int last;
  const wchar_t* state;
};

constexpr PrefixRange kTwoDigitRanges[] = {
    {11, 11, L"NATIONAL CAPITAL TERRITORY OF DELHI"},
    {12, 13, L"HARYANA"},
    {14, 15, L"PUNJAB"},
    {16, 16, L"CHANDIGARH"},
    {17, 17, L"HIMACHAL PRADESH"},
    {18, 19, L"JAMMU AND KASHMIR"},
    {20, 28, L"UTTAR PRADESH"},
    {30, 34, L"RAJASTHAN"},
    {36, 39, L"GUJARAT"},
    {40, 44, L"MAHARASHTRA"},
    {45, 48, L"MADHYA PRADESH"},
    {49, 49, L"CHHATTISGARH"},
    {50, 50, L"TELANGANA"},
    {51, 53, L"ANDHRA PRADESH"},
    {56, 59, L"KARNATAKA"},
    {60, 64, L"TAMIL NADU"},
    {67, 69, L"KERALA"},
    {70, 73, L"WEST BENGAL"},
    {74, 75, L"ODISHA"},
    {78, 78, L"ASSAM"},
    {79, 79, L"ARUNACHAL PRADESH"},
    {80, 85, L"BIHAR"},
};

PrefixTable twoDigitPrefixes() {
  PrefixTable table;
  for (const PrefixRange& range : kTwoDigitRanges) {
    for (int prefix = range.first; prefix <= range.last; ++prefix) {
      table[std::to_wstring(prefix)] = range.state;
    }
  }
  return table;
}

}  // namespace

std::wstring stateFromZip(const std::wstring& zip) {
  static const PrefixTable kThreeDigits = threeDigitPrefixes();
  static const PrefixTable kTwoDigits = twoDigitPrefixes();
  for (const auto& [table, length] : {std::pair{&kThreeDigits, 3}, std::pair{&kTwoDigits, 2}}) {
    if (const auto state = table->find(zip.substr(0, length)); state != table->end()) {
      return state->second;
    }
  }
  return L"";
}

}  // namespace tavex::vel::validation

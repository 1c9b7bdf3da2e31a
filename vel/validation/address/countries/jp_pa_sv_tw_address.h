// The parsers of Japanese, Panamanian, Salvadoran and Taiwanese addresses, which pass the lines
// through to the street members and are never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// Line 0 to Address, lines 1 to 5 to AddressLine1 to AddressLine5; the country unless the
// document named it.
template <const wchar_t* kName, const wchar_t* kCode>
class PassThroughAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

inline constexpr wchar_t kJapan[] = L"JAPAN";
inline constexpr wchar_t kJapanCode[] = L"JPN";
inline constexpr wchar_t kPanama[] = L"PANAMA";
inline constexpr wchar_t kPanamaCode[] = L"PAN";
inline constexpr wchar_t kElSalvador[] = L"EL SALVADOR";
inline constexpr wchar_t kElSalvadorCode[] = L"SLV";
inline constexpr wchar_t kTaiwan[] = L"TAIWAN";
inline constexpr wchar_t kTaiwanCode[] = L"TWN";

using JPAddressValidationEngine = PassThroughAddressValidationEngine<kJapan, kJapanCode>;
using PAAddressValidationEngine = PassThroughAddressValidationEngine<kPanama, kPanamaCode>;
using SVAddressValidationEngine = PassThroughAddressValidationEngine<kElSalvador, kElSalvadorCode>;
using TWAddressValidationEngine = PassThroughAddressValidationEngine<kTaiwan, kTaiwanCode>;

}  // namespace tavex::vel::validation

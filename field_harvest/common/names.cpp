#include "field_harvest/common/names.h"

namespace tavex::field_harvest::names {
namespace {

constexpr std::wstring_view kKindNames[] = {L"", kEqpxKindName, kAbbyyKindName, kGoogleKindName,
                                            kTesseractKindName};

constexpr std::wstring_view kEqpxLanguages[] = {
    kEnglish, kDutch, kFrench, kGerman, kPolish, kPortuguese, kPortugueseBrazilian, kSpanish,
};

// The ABBYY list; kind 3 offers the same but PortugueseBrazilian.
constexpr std::wstring_view kAbbyyLanguages[] = {
    kEnglish,
    kGerman,
    kFrench,
    kArabic,
    kArabicNumber,
    kSpanish,
    kPolish,
    kPortuguese,
    kPortugueseBrazilian,
    kDutch,
    kChinese,
    kBulgarian,
    kRomanian,
    kGreek,
    kTurkish,
    kRussian,
    kChineseTraditional,
    kJapanese,
    kHungarian,
};

constexpr std::wstring_view kGoogleLanguages[] = {
    kEnglish,      kGerman,    kFrench,    kArabic,
    kArabicNumber, kSpanish,   kPolish,    kPortuguese,
    kDutch,        kChinese,   kBulgarian, kRomanian,
    kGreek,        kTurkish,   kRussian,   kChineseTraditional,
    kJapanese,     kHungarian,
};

constexpr std::wstring_view kTesseractLanguages[] = {
    kEnglish, kRussian, kChinese, kGreek, kArabic, kArabicNumber, kJapanese, kHungarian,
};

}  // namespace

std::wstring kindName(int kind) {
  return kind >= 1 && kind <= 4 ? std::wstring(kKindNames[kind]) : std::wstring();
}

std::span<const std::wstring_view> supportedLanguages(int kind) {
  switch (kind) {
    case 1:
      return kEqpxLanguages;
    case 2:
      return kAbbyyLanguages;
    case 3:
      return kGoogleLanguages;
    case 4:
      return kTesseractLanguages;
    default:
      return {};
  }
}

}  // namespace tavex::field_harvest::names

// The names from which configuration names are formed: engine kinds, operations and languages,
// and the languages that each engine kind offers.
//
// A configuration name is a kind name, "_", an operation and optionally "_" and languages joined
// by ",", such as Tesseract_Recognize_Russian,English or EQPX_Find.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavex::field_harvest::names {

// Kind names by engine kind number: 1 to 4. Any other number has the empty name.
inline constexpr std::wstring_view kEqpxKindName = L"EQPX";
inline constexpr std::wstring_view kAbbyyKindName = L"Abbyy";
inline constexpr std::wstring_view kGoogleKindName = L"Google";
inline constexpr std::wstring_view kTesseractKindName = L"Tesseract";
std::wstring kindName(int kind);

inline constexpr std::wstring_view kFindOperation = L"Find";
inline constexpr std::wstring_view kRecognizeOperation = L"Recognize";
inline constexpr std::wstring_view kSeparator = L"_";

// The languages that the code names itself.
inline constexpr std::wstring_view kArabic = L"Arabic";
inline constexpr std::wstring_view kArabicNumber = L"ArabicNumber";
inline constexpr std::wstring_view kBulgarian = L"Bulgarian";
inline constexpr std::wstring_view kChinese = L"Chinese";
inline constexpr std::wstring_view kChineseTraditional = L"ChineseTraditional";
inline constexpr std::wstring_view kDutch = L"Dutch";
inline constexpr std::wstring_view kEnglish = L"English";
inline constexpr std::wstring_view kFrench = L"French";
inline constexpr std::wstring_view kGerman = L"German";
inline constexpr std::wstring_view kGreek = L"Greek";
inline constexpr std::wstring_view kHungarian = L"Hungarian";
inline constexpr std::wstring_view kJapanese = L"Japanese";
inline constexpr std::wstring_view kPolish = L"Polish";
inline constexpr std::wstring_view kPortuguese = L"Portuguese";
inline constexpr std::wstring_view kPortugueseBrazilian = L"PortugueseBrazilian";
inline constexpr std::wstring_view kRomanian = L"Romanian";
inline constexpr std::wstring_view kRussian = L"Russian";
inline constexpr std::wstring_view kSpanish = L"Spanish";
inline constexpr std::wstring_view kTurkish = L"Turkish";

// Every language name that a configuration may hold, in alphabetical order.
inline constexpr std::wstring_view kLanguages[] = {
    L"Abkhaz",
    L"Adyghe",
    L"Afrikaans",
    L"Agul",
    L"Albanian",
    L"Altaic",
    L"Arabic",
    L"ArabicNumber",
    L"ArmenianEastern",
    L"ArmenianGrabar",
    L"ArmenianWestern",
    L"Assamese",
    L"Avar",
    L"Aymara",
    L"Azerbaijani",
    L"AzerbaijaniCyrillic",
    L"AzerbaijaniLatin",
    L"Bashkir",
    L"Basque",
    L"Belarusian",
    L"Bemba",
    L"Bengali",
    L"Blackfoot",
    L"Breton",
    L"Bugotu",
    L"Bulgarian",
    L"Buryat",
    L"Catalan",
    L"Cebuano",
    L"Chamorro",
    L"Chechen",
    L"Chinese",
    L"ChineseTraditional",
    L"Chukcha",
    L"Chuvash",
    L"Corsican",
    L"CrimeanTatar",
    L"Croatian",
    L"Crow",
    L"Czech",
    L"Danish",
    L"Dargwa",
    L"Dungan",
    L"Dutch",
    L"DutchBelgium",
    L"English",
    L"EskimoCyrillic",
    L"EskimoLatin",
    L"Esperanto",
    L"Estonian",
    L"Even",
    L"Evenki",
    L"Faeroese",
    L"Farsi",
    L"Fijian",
    L"Filipino",
    L"Finnish",
    L"French",
    L"Frisian",
    L"Friulian",
    L"Gagauz",
    L"Galician",
    L"Ganda",
    L"German",
    L"GermanLuxembourg",
    L"GermanNewSpelling",
    L"Greek",
    L"Guarani",
    L"Hani",
    L"Hausa",
    L"Hawaiian",
    L"Hebrew",
    L"Hindi",
    L"Hungarian",
    L"Icelandic",
    L"Ido",
    L"Indonesian",
    L"Ingush",
    L"Interlingua",
    L"Irish",
    L"Italian",
    L"Japanese",
    L"Jingpo",
    L"Kabardian",
    L"Kalmyk",
    L"KarachayBalkar",
    L"Karakalpak",
    L"Kasub",
    L"Kawa",
    L"Kazakh",
    L"Khakas",
    L"Khanty",
    L"Kikuyu",
    L"Kongo",
    L"Korean",
    L"KoreanHangul",
    L"Koryak",
    L"Kpelle",
    L"Kumyk",
    L"Kurdish",
    L"Kyrgyz",
    L"Lak",
    L"Latin",
    L"Latvian",
    L"LatvianGothic",
    L"Lezgin",
    L"Lithuanian",
    L"Luba",
    L"Macedonian",
    L"Malagasy",
    L"Malay",
    L"Malinke",
    L"Maltese",
    L"Mansi",
    L"Maori",
    L"Marathi",
    L"Mari",
    L"Maya",
    L"Miao",
    L"Minangkabau",
    L"Mohawk",
    L"Mongolian",
    L"Mordvin",
    L"Nahuatl",
    L"Nenets",
    L"Nepali",
    L"Nivkh",
    L"Nogay",
    L"Norwegian",
    L"Numbers",
    L"Nyanja",
    L"Occidental",
    L"Ojibway",
    L"OldEnglish",
    L"OldFrench",
    L"OldGerman",
    L"OldItalian",
    L"OldSlavonic",
    L"OldSpanish",
    L"Ossetian",
    L"Papiamento",
    L"Pashtu",
    L"Persian",
    L"Polish",
    L"Portuguese",
    L"PortugueseBrazilian",
    L"Provencal",
    L"Quechua",
    L"RhaetoRomanic",
    L"Romanian",
    L"RomanianMoldavia",
    L"Romany",
    L"Ruanda",
    L"Rundi",
    L"Russian",
    L"RussianOldSpelling",
    L"SamiLappish",
    L"Samoan",
    L"Sanskrit",
    L"ScottishGaelic",
    L"Selkup",
    L"Serbian",
    L"SerbianCyrillic",
    L"SerbianLatin",
    L"Shona",
    L"SiouxDakota",
    L"Slovak",
    L"Slovenian",
    L"Somali",
    L"Sorbian",
    L"Sotho",
    L"Spanish",
    L"Sunda",
    L"Swahili",
    L"Swazi",
    L"Swedish",
    L"Tabassaran",
    L"Tagalog",
    L"Tahitian",
    L"Tajik",
    L"Tamil",
    L"Tatar",
    L"Thai",
    L"TokPisin",
    L"Tongan",
    L"Tswana",
    L"Tun",
    L"Turkish",
    L"Turkmen",
    L"TurkmenLatin",
    L"Tuvan",
    L"Udmurt",
    L"UighurCyrillic",
    L"UighurLatin",
    L"Ukrainian",
    L"Urdu",
    L"Uzbek",
    L"UzbekCyrillic",
    L"UzbekLatin",
    L"Vietnamese",
    L"Welsh",
    L"Wolof",
    L"Xhosa",
    L"Yakut",
    L"Yiddish",
    L"Zapotec",
    L"Zulu",
};

// The languages offered for an engine kind, English first; empty for a kind of no engine.
std::span<const std::wstring_view> supportedLanguages(int kind);

}  // namespace tavex::field_harvest::names

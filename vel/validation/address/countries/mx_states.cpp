#include "vel/validation/address/countries/mx_states.h"

#include <sstream>

#include "jnx/utilities/io.h"

namespace tavex::vel::validation {

const std::set<std::wstring> MEXICAN_STATES = {
    L"AGUASCALIENTES", L"BAJA CALIFORNIA", L"BAJA CALIFORNIA SUR",
    L"CAMPECHE",       L"CHIAPAS",         L"CHIHUAHUA",
    L"COAHUILA",       L"COLIMA",          L"DIF",
    L"DURANGO",        L"GUANAJUATO",      L"GUERRERO",
    L"HIDALGO",        L"JALISCO",         L"MEXICO",
    L"MICHOACAN",      L"MORELOS",         L"NAYARIT",
    L"NUEVO LEON",     L"OAXACA",          L"PUEBLA",
    L"QUERETARO",      L"QUINTANA ROO",    L"SAN LUIS POTOSI",
    L"SINALOA",        L"SONORA",          L"TABASCO",
    L"TAMAULIPAS",     L"TLAXCALA",        L"VERACRUZ",
    L"YUCATAN",        L"ZACATECAS",
};

const std::map<std::wstring, std::wstring> MEXICAN_STATE_ABBREVIATIONS = {
    {L"AGS", L"AGUASCALIENTES"},
    {L"AGU", L"AGUASCALIENTES"},
    {L"BC", L"BAJA CALIFORNIA"},
    {L"BCN", L"BAJA CALIFORNIA"},
    {L"B.C.", L"BAJA CALIFORNIA"},
    {L"BCS", L"BAJA CALIFORNIA SUR"},
    {L"CAM", L"CAMPECHE"},
    {L"CAMP", L"CAMPECHE"},
    {L"CHIS", L"CHIAPAS"},
    {L"CHP", L"CHIAPAS"},
    {L"CHIH", L"CHIHUAHUA"},
    {L"CHH", L"CHIHUAHUA"},
    {L"COAH", L"COAHUILA"},
    {L"COA", L"COAHUILA"},
    {L"COL", L"COLIMA"},
    {L"DGO", L"DURANGO"},
    {L"DUR", L"DURANGO"},
    {L"GTO", L"GUANAJUATO"},
    {L"GUA", L"GUANAJUATO"},
    {L"GRO", L"GUERRERO"},
    {L"HGO", L"HIDALGO"},
    {L"HID", L"HIDALGO"},
    {L"JAL", L"JALISCO"},
    {L"MEX", L"MEXICO"},
    {L"D.F.", L"DIF"},
    {L"D F.", L"DIF"},
    {L"D.F", L"DIF"},
    {L"D F", L"DIF"},
    {L"DIF", L"DIF"},
    {L"MICH", L"MICHOACAN"},
    {L"MIC", L"MICHOACAN"},
    {L"MOR", L"MORELOS"},
    {L"NAY", L"NAYARIT"},
    {L"NL", L"NUEVO LEON"},
    {L"NLE", L"NUEVO LEON"},
    {L"OAX", L"OAXACA"},
    {L"PUE", L"PUEBLA"},
    {L"QRO", L"QUERETARO"},
    {L"QUE", L"QUERETARO"},
    {L"QR", L"QUINTANA ROO"},
    {L"Q ROO", L"QUINTANA ROO"},
    {L"ROO", L"QUINTANA ROO"},
    {L"SLP", L"SAN LUIS POTOSI"},
    {L"S.L.P", L"SAN LUIS POTOSI"},
    {L"S.L.P.", L"SAN LUIS POTOSI"},
    {L"S.L P", L"SAN LUIS POTOSI"},
    {L"S.L P.", L"SAN LUIS POTOSI"},
    {L"S L.P", L"SAN LUIS POTOSI"},
    {L"S L.P.", L"SAN LUIS POTOSI"},
    {L"S L P", L"SAN LUIS POTOSI"},
    {L"S L P.", L"SAN LUIS POTOSI"},
    {L"SIN", L"SINALOA"},
    {L"SON", L"SONORA"},
    {L"TAB", L"TABASCO"},
    {L"TAMPS", L"TAMAULIPAS"},
    {L"TAMP", L"TAMAULIPAS"},
    {L"TLAX", L"TLAXCALA"},
    {L"TLA", L"TLAXCALA"},
    {L"VER", L"VERACRUZ"},
    {L"YUC", L"YUCATAN"},
    {L"ZAC", L"ZACATECAS"},
};

const database::fuzzy_match::Fast& mexicanStateDictionary() {
  // The names are in byte order already, as the dictionary needs them.
  static const database::fuzzy_match::Fast kDictionary = [] {
    std::stringstream names;
    for (const std::wstring& name : MEXICAN_STATES)
      names << jnx::utilities::Io::toUTF8(name) << '\n';
    database::fuzzy_match::Fast dictionary;
    dictionary.load(names);
    return dictionary;
  }();
  return kDictionary;
}

}  // namespace tavex::vel::validation

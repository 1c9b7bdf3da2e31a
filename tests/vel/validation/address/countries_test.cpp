// One address of each country, under both of its codes.

#include <gtest/gtest.h>

#include "tests/vel/validation/address/address_fixtures.h"

namespace tavex::vel::validation {
namespace {

// One row of the table: an address and all that the engine should write for it. A country may have
// several rows, one for each layout worth pinning down, and each row is run under both codes.
struct CountryCase {
  // Also the key by which countries are counted and by which the expected verdict is chosen, so it
  // must be the two-letter code, not the three-letter one.
  std::string alpha2;
  // Must lead to the same outputs as the two-letter code, since a row has only one expected list.
  std::string alpha3;
  // Entry i becomes input line Li. A "-" leaves that line out of the document without renumbering
  // the rest, so {"A", "-", "C"} still has C on L2. It must not be empty, because the failure
  // message prints the first entry.
  Texts lines;
  // Compared as a whole and in order: Address, the numbered address lines, City, State, Zip. After
  // the text come the confidence, as in @0.1, and the input line the output is placed on, as in
  // #L1. A field with no text, such as "Zip=#L1", differs from a field that is not written, and an
  // empty list means that nothing is written at all.
  Texts outputs;
};

const std::vector<CountryCase> kCases = {
    {"US",
     "USA",
     {"123 MAIN ST", "SPRINGFIELD, IL 62704"},
     {"Address=123 MAIN ST@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0", "City=SPRINGFIELD@0.1#L1",
      "State=IL@0.1#L1", "Zip=62704@0.1#L1"}},
    {"AU",
     "AUS",
     {"12 GEORGE ST", "SYDNEY NSW 2000"},
     {"Address=12 GEORGE ST#L0", "AddressLine1=12 GEORGE ST#L0", "City=SYDNEY#L1", "State=NSW#L1",
      "Zip=2000#L1"}},
    {"NZ",
     "NZL",
     {"12 Queen Street", "Auckland Central", "Auckland 1010"},
     {"Address=12 Queen Street Auckland Central#L0", "AddressLine1=12 Queen Street#L0",
      "AddressLine2=Auckland Central#L1", "City=Auckland#L2", "Zip=1010#L2"}},
    {"NZ",
     "NZL",
     {"12 Queen Street", "-", "-", "Auckland"},
     {"Address=12 Queen Street  #L0", "AddressLine1=12 Queen Street#L0", "City=Auckland#L3"}},
    {"MY",
     "MYS",
     {"12 Jalan Ampang", "50450 Kuala Lumpur", "Wilayah Persekutuan"},
     {"Address=12 Jalan Ampang#L0", "AddressLine1=12 Jalan Ampang#L0", "City=Kuala Lumpur#L1",
      "State=Wilayah Persekutuan#L2", "Zip=50450#L1"}},
    {"MY",
     "MYS",
     {"Jalan Ampang", "Kuala Lumpur", "Selangor"},
     {"Address=Jalan Ampang#L0", "AddressLine1=Jalan Ampang#L0", "City=Lumpur#L1",
      "State=Selangor#L2", "Zip=Kuala#L1"}},
    {"ID",
     "IDN",
     {"JL. SUDIRMAN 1", "KEBAYORAN BARU", "JAKARTA"},
     {"Address=JL. SUDIRMAN 1, KEBAYORAN BARU#L0", "AddressLine1=JL. SUDIRMAN 1#L0",
      "AddressLine2=KEBAYORAN BARU#L1", "City=JAKARTA#L2"}},
    {"TH", "THA", {"1 SUKHUMVIT RD", "BANGKOK"}, {}},
    {"HK", "HKG", {"1 QUEEN'S RD", "CENTRAL"}, {}},
    {"SG",
     "SGP",
     {"10 Anson Road Singapore 079903"},
     {"Address=10 Anson Road#L0", "AddressLine1=10 Anson Road#L0", "City=Singapore#L0",
      "Zip=079903#L0"}},
    {"SG",
     "SGP",
     {"10 Anson Road", "Singapore"},
     {"Address=10 Anson Road#L0", "AddressLine1=10 Anson Road#L0", "City=Singapore#L1"}},
    {"CN",
     "CHN",
     {"1 RENMIN RD", "BEIJING", "CHINA"},
     {"AddressLine1=1 RENMIN RD#L0", "AddressLine2=BEIJING#L1"}},
    {"PH",
     "PHL",
     {"12 RIZAL ST SAN JUAN CITY"},
     {"Address=12 RIZAL ST#L0", "AddressLine1=12 RIZAL ST#L0", "City=SAN JUAN CITY#L0"}},
    {"PH",
     "PHL",
     {"12 RIZAL AVENUE MAKATI CITY"},
     {"Address=12 RIZAL AVENUE#L0", "AddressLine1=12 RIZAL AVENUE#L0", "City=MAKATI CITY#L0"}},
    {"IN",
     "IND",
     {"FLAT 12, MG ROAD", "BENGALURU", "KARNATAKA 560001"},
     {"Address=FLAT 12, MG ROAD@0.1#L0", "AddressLine1=FLAT 12, MG ROAD@0.1#L0",
      "City=BENGALURU@0.1#L1", "State=KARNATAKA@0.1#L2", "Zip=560001@0.1#L2"}},
    {"CA",
     "CAN",
     {"123 MAIN ST", "TORONTO ON M5V 3L9", "CANADA"},
     {"Address=123 MAIN ST@0.1#L0", "AddressLine1=123 MAIN ST@0.1#L0", "City=TORONTO@0.1#L1",
      "State=ON@0.1#L1", "Zip=M5V3L9@0.1#L1"}},
    {"AR",
     "ARG",
     {"AV CORRIENTES 1234", "ROSARIO", "SANTA FE"},
     {"Address=AV CORRIENTES 1234@0.1#L0", "AddressLine1=AV CORRIENTES 1234@0.1#L0",
      "City=ROSARIO@0.1#L1", "State=SANTA FE@0.1#L2"}},
    {"BR", "BRA", {"RUA A 1", "SAO PAULO SP"}, {}},
    {"CO", "COL", {"CALLE 1", "BOGOTA"}, {}},
    {"MX",
     "MEX",
     {"CALLE 5 FRACC. LAS PALMAS, JAL."},
     {"Address=CALLE 5@0.1#L0", "AddressLine1=CALLE 5@0.1#L0", "City=FRACC. LAS PALMAS@0.1#L0",
      "State=JAL@0.1#L0"}},
    {"PL",
     "POL",
     {"00-950 WARSZAWA", "UL. PROSTA 1"},
     {"Address=UL. PROSTA 1@0.1#L1", "AddressLine1=UL. PROSTA 1@0.1#L1", "City=WARSZAWA@0.1#L0",
      "Zip=00-950@0.1#L0"}},
    {"FR",
     "FRA",
     {"12 RUE DE LA PAIX", "75002 PARIS", "FRANCE"},
     {"Address=12 RUE DE LA PAIX@0.1#L0", "AddressLine1=12 RUE DE LA PAIX@0.1#L0",
      "City=PARIS@0.1#L1", "Zip=75002@0.1#L1"}},
    {"DE",
     "DEU",
     {"10115 BERLIN", "INVALIDENSTRASSE 44"},
     {"Address=INVALIDENSTRASSE 44@0.1#L1", "AddressLine1=INVALIDENSTRASSE 44@0.1#L1",
      "City=BERLIN@0.1#L0", "Zip=10115@0.1#L0"}},
    {"ES",
     "ESP",
     {"CALLE MAYOR 1", "28013 MADRID", "MADRID"},
     {"Address=CALLE MAYOR 1@0.1#L0", "AddressLine1=CALLE MAYOR 1@0.1#L0",
      "City=28013 MADRID@0.1#L1", "State=MADRID@0.1#L2", "Zip=@0.1#L1"}},
    {"GB",
     "GBR",
     {"221B Baker Street", "London SW1A 2AA", "UNITED KINGDOM"},
     {"Address=221B Baker Street@0.1#L0", "AddressLine1=221B Baker Street@0.1#L0",
      "City=London@0.1#L1", "Zip=SW1A 2AA@0.1#L1"}},
    // The official hyphen, and a postcode read with a blank.
    {"PT",
     "PRT",
     {"RUA AUGUSTA 12", "1100-048 LISBOA"},
     {"Address=RUA AUGUSTA 12@0.1#L0", "AddressLine1=RUA AUGUSTA 12@0.1#L0", "City=LISBOA@0.1#L1",
      "Zip=1100-048@0.1#L1"}},
    {"PT",
     "PRT",
     {"-", "RUA AUGUSTA 12", "1100 048 LISBOA"},
     {"Address=RUA AUGUSTA 12@0.1#L1", "AddressLine1=RUA AUGUSTA 12@0.1#L1", "City=LISBOA@0.1#L2",
      "Zip=1100 048@0.1#L2"}},
    {"BH",
     "BHR",
     {"BLDG 1 RD 2", "MANAMA 317"},
     {"Address=BLDG 1 RD 2#L0", "AddressLine1=BLDG 1 RD 2#L0", "City=MANAMA#L1", "Zip=317#L1"}},
    {"BH",
     "BHR",
     {"BLDG 1", "BLOCK 317 MANAMA"},
     {"Address=BLDG 1#L0", "AddressLine1=BLDG 1#L0", "City=BLOCK 317 MANAMA#L1", "Zip=#L1"}},
    {"HR",
     "HRV",
     {"ZAGREB", "ILICA 1"},
     {"Address=ILICA 1#L1", "AddressLine1=ILICA 1#L1", "City=ZAGREB#L0"}},
    {"CZ",
     "CZE",
     {"PRAHA 4, CHODOV", "KVETNOVA 5"},
     {"Address=CHODOV KVETNOVA 5#L1", "AddressLine1=KVETNOVA 5#L1", "City=PRAHA 4#L0"}},
    // Without line 1, Address comes from the first line that its text draws on.
    {"CZ",
     "CZE",
     {"PRAHA 4, CHODOV", "-", "BYT 3"},
     {"Address=CHODOV  BYT 3#L0", "AddressLine2=BYT 3#L2", "City=PRAHA 4#L0"}},
    {"IE",
     "IRL",
     {"12 MAIN STREET,, DUBLIN"},
     {"Address=12 MAIN STREET#L0", "AddressLine1=12 MAIN STREET,, DUBLIN#L0", "City= DUBLIN#L0"}},
    {"IE",
     "IRL",
     {"12 MAIN STREET, DUBLIN", "DUBLIN 2"},
     {"Address=12 MAIN STREET#L0", "AddressLine1=12 MAIN STREET, DUBLIN#L0", "City=DUBLIN 2#L1"}},
    {"IT",
     "ITA",
     {"VIA ROMA 12A ROMA"},
     {"Address=VIA ROMA 12A#L0", "AddressLine1=VIA ROMA 12A#L0", "City=ROMA#L0"}},
    {"MT",
     "MLT",
     {"12 TRIQ IL-KBIRA", "FLAT 3", "ATTARD, ATD 1234, MALTA"},
     {"Address=12 TRIQ IL-KBIRA FLAT 3 #L0", "AddressLine1=12 TRIQ IL-KBIRA#L0",
      "AddressLine2=FLAT 3#L1", "City=ATTARD#L2", "Zip=ATD 1234#L2"}},
    {"RO",
     "ROU",
     {"STR. LIBERTATII 5 BUCURESTI"},
     {"Address=STR. LIBERTATII 5#L0", "AddressLine1=STR. LIBERTATII 5#L0", "City=BUCURESTI#L0"}},
    {"RO", "ROU", {"VIA ROMA 12A ROMA"}, {"City=VIA ROMA 12A ROMA#L0"}},
    {"SK",
     "SVK",
     {"BRATISLAVA", "HLAVNA 5", "BYT 3"},
     {"Address=HLAVNA 5 BYT 3#L1", "AddressLine1=HLAVNA 5#L1", "AddressLine2=BYT 3#L2",
      "City=BRATISLAVA#L0"}},
    {"SK",
     "SVK",
     {"BRATISLAVA", "-", "BYT 3"},
     {"Address= BYT 3#L2", "AddressLine2=BYT 3#L2", "City=BRATISLAVA#L0"}},
    {"SI", "SVN", {"LJUBLJANA"}, {"City=LJUBLJANA#L0"}},
    {"BG",
     "BGR",
     {"GR. SOFIA", "UL. VITOSHA 1"},
     {"Address=GR. SOFIA UL. VITOSHA 1#L1", "AddressLine1=GR. SOFIA#L0",
      "AddressLine2=UL. VITOSHA 1#L1", "City=SOFIA#L0"}},
    {"BG",
     "BGR",
     {"GR. SOFIA"},
     {"Address=GR. SOFIA#L0", "AddressLine1=GR. SOFIA#L0", "City=SOFIA#L0"}},
    {"MA", "MAR", {"RUE 12, casa."}, {"Address=RUE 12@0.1#L0", "AddressLine1=RUE 12@0.1#L0"}},
    {"MA",
     "MAR",
     {"RUE 12", "CASABLANCA "},
     {"Address=RUE 12@0.1#L0", "AddressLine1=RUE 12@0.1#L0", "City=CASABLANCA@0.1#L1"}},
    {"PA", "PAN", {"A", "-", "C"}, {"Address=A@0.1#L0", "AddressLine2=C@0.1#L2"}},
    {"SV",
     "SLV",
     {"A", "B", "C", "D", "E", "F", "G"},
     {"Address=A@0.1#L0", "AddressLine1=B@0.1#L1", "AddressLine2=C@0.1#L2", "AddressLine3=D@0.1#L3",
      "AddressLine4=E@0.1#L4", "AddressLine5=F@0.1#L5"}},
    {"TW", "TWN", {"A"}, {"Address=A@0.1#L0"}},
    {"JP", "JPN", {"A", "B"}, {"Address=A@0.1#L0", "AddressLine1=B@0.1#L1"}},
};

// Guards the choice of parser by country code as much as the parsers themselves: a code that leads
// to another country's parser shows up as a wrong split.
TEST(CountryAddresses, EachCountryUnderBothCodes) {
  // A set, because countries such as NZ, SK and BG have more than one row and should count once.
  std::set<std::string> countries;
  for (const CountryCase& country : kCases) {
    countries.insert(country.alpha2);
    // The code is streamed into the failure message, which tells which of the two runs of a row
    // went wrong.
    for (const std::string& code : {country.alpha2, country.alpha3}) {
      // Set anew for each code and to true, so that a false verdict has to come from the engine
      // and cannot be left over from the run before.
      bool isValid = true;
      // Turning the dictionaries off keeps the rows independent of their content. With them a
      // known town changes its confidence: BERLIN has 0.1 here but 0.95 in the German test that
      // leaves them on.
      EXPECT_EQ(outputsOf(addressIn(code, country.lines), kWithoutDictionaries, &isValid),
                country.outputs)
          << code << " " << country.lines.front();
      // Without dictionaries only Australian and American addresses can pass.
      EXPECT_EQ(isValid, country.alpha2 == "AU" || country.alpha2 == "US") << code;
    }
  }
  // Change this number when a country is added or loses its last row. Another row for a country
  // already in the table leaves it as it is.
  EXPECT_EQ(countries.size(), 37u);
}

// Uses the engine directly and not outputsOf, because the question is what happens to a field that
// the document brought along, and where it stands among the others.
TEST(CountryAddresses, TheDocumentsCountryStaysWhereTheParserSaysSo) {
  AddressValidationEngine engine;
  // One initialization serves both documents, so the second run also shows that the engine can
  // change country between calls. The section name must match the key given to configurationOf.
  engine.initialize(configurationOf({{"S", over(addressKeys(), kWithoutDictionaries)}}), L"S");
  for (const char* code : {"MA", "JP"}) {
    // Country stands first and its text is not one of the codes. The parser is picked by
    // CountryShort, which comes last.
    Document document =
        documentOf({"Country=Maroc", "L0=RUE 12", std::string("CountryShort=") + code});
    // The second argument must be false, since with true the engine leaves the fields of the
    // document as they are and the check below would prove nothing.
    engine.validate(document, false);
    // Looking at the first field checks the text and the place in one go: a Country that was
    // removed and written again would stand behind L0. The fields after it are left open.
    EXPECT_EQ(fieldsOf(document).front(), "Country=Maroc");
  }
}

}  // namespace
}  // namespace tavex::vel::validation

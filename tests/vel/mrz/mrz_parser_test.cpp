#include "vel/mrz/mrz_parser.h"

#include <gtest/gtest.h>

namespace tavex::vel::mrz {
namespace {

const std::wstring kNames = L"P<UTOVAN<DER<BERG<<ANNA<MARIA<<<<<<<<<<<<<<<";
const std::wstring kNumbers = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";

TEST(MRZParser, ChecksWhatThePassportsDigitsCover) {
  const std::tuple<wchar_t, const wchar_t*, bool> cases[] = {
      {L'P', kNumbers.c_str(), true},
      {L'P', L"L898902C36UTO7408122F1204159ZE184226B<<<<<11", false},
      {L'P', L"L898902C36UTO7408122F1204159ZE184226B<<<<<21", false},
      {L'V', L"L898902C36UTO7408122F1204159ZE184226B<<<<<21", true},
      {L'P', L"L898902C36UTO7408122F1204159<<<<<<<<<<<<<<<8", true},
      {L'P', L"L898902C36UTO7408122F1204159ZE184226B<<<<<1", true},
      {L'P', L"L898902C36UTO7408123F1204159ZE184226B<<<<<1", false},
      {L'P', L"L898902", false}};
  for (const auto& [letter, numbers, valid] : cases) {
    EXPECT_EQ(MRZParser(std::vector<std::wstring>{letter + kNames.substr(1), numbers}).Parse(),
              valid)
        << std::wstring(numbers);
  }
}

TEST(MRZParser, SplitsNamesAndForgetsThePreviousDocument) {
  MRZParser parser(kNames + kNumbers);
  parser.Parse();
  EXPECT_EQ(parser.getDocClassName(), L"Passport");
  EXPECT_EQ(parser.getPrimaryIdentifier(), L"VAN DER BERG");
  EXPECT_EQ(parser.getSecondaryIdentifier(), L"ANNA MARIA");
  EXPECT_EQ(parser.getSecondaryIdentifierField(), (MRZParseField{0, 19, 10}));

  parser.setRow1(L"ACD<<" + std::wstring(39, L'W'));
  parser.Parse();
  EXPECT_EQ(parser.getDocClassName(), L"");
  EXPECT_EQ(parser.getStateCodeField().length, 1);
  EXPECT_EQ(parser.getPrimaryIdentifier().size(), 39u);
  EXPECT_EQ(parser.getSecondaryIdentifier(), L"");

  parser.setDocumentSize(StandardSize{0});
  EXPECT_THROW(parser.Parse(), std::runtime_error);
}

TEST(MRZParser, RepairsANumberOnlyWhereThatMendsItsCheckDigit) {
  for (const auto& [read, number] :
       {std::pair{L"L8989O2C36", L"L898902C3"}, std::pair{L"L8989O2C30", L"L8989O2C3"},
        std::pair{L"L8989O2C31", L"L8989O2C3"}}) {
    MRZParser parser(kNames + read + kNumbers.substr(10));
    parser.Parse();
    EXPECT_EQ(parser.getDocNumber(), number);
  }
}

}  // namespace
}  // namespace tavex::vel::mrz

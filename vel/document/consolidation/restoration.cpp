#include "vel/document/consolidation/restoration.h"

#include <algorithm>

#include "vel/document/consolidation/transliteration.h"

namespace tavex::vel::document {
namespace {

wchar_t asciiUpper(wchar_t letter) {
  return letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter;
}

class Restoration {
 public:
  Restoration(std::wstring_view country, std::wstring_view zone, std::wstring_view printed)
      : country_(country), zone_(zone), printed_(printed) {}

  std::optional<std::wstring> run() {
    while (!zone_.empty() && !printed_.empty()) {
      const wchar_t letter = printed_.front();
      if (zone_.front() == letter || zone_.front() == asciiUpper(letter)) {
        takePrintedLetter(1);
      } else if (const auto forms = plainFormsOf(letter); !forms.empty()) {
        matchAccentedLetter(forms);
      } else {
        applyCountryRule();
        skipPrintedLetter();
      }
    }
    if (!restored_) return std::nullopt;
    return rebuilt_.append(zone_);
  }

 private:
  void skipPrintedLetter() {
    previous_printed_ = printed_.front();
    printed_.remove_prefix(1);
  }

  // Writes the printed letter for the next `zone_letters` of the zone.
  void takePrintedLetter(std::size_t zone_letters) {
    rebuilt_ += printed_.front();
    zone_.remove_prefix(zone_letters);
    skipPrintedLetter();
  }

  void matchAccentedLetter(const std::vector<std::wstring_view>& forms) {
    const auto form = std::find_if(forms.begin(), forms.end(),
                                   [this](std::wstring_view f) { return zone_.starts_with(f); });
    if (form != forms.end()) {
      takePrintedLetter(form->size());
      restored_ = true;
    } else {
      // The print may have lost this letter; its accented one waits for the next.
      rebuilt_ += zone_.front();
      zone_.remove_prefix(1);
    }
  }

  // The letter just written and the zone's next one may be a pair that the print shows as one.
  void applyCountryRule() {
    if (rebuilt_.empty()) return;
    const std::wstring pair{rebuilt_.back(), zone_.front()};
    if (const auto* rule = findSpecialCharacterRule(country_, pair, previous_printed_)) {
      rebuilt_.back() = rule->specialCharacter;
      zone_.remove_prefix(1);
      restored_ = true;
    }
  }

  std::wstring_view country_;
  std::wstring_view zone_;  // What is left of each text.
  std::wstring_view printed_;
  wchar_t previous_printed_ = 0;
  std::wstring rebuilt_;
  bool restored_ = false;
};

}  // namespace

std::optional<std::wstring> restoreSpecialCharacters(std::wstring_view country,
                                                     std::wstring_view zone,
                                                     std::wstring_view printed) {
  return Restoration(country, zone, printed).run();
}

}  // namespace tavex::vel::document

// Distributes the words of a personal name over labels for its first, middle and last name and its
// generational suffix.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavex::vel::validation {

enum class NameFormat {
  kStandard,      // Surplus words are middle names.
  kLatinAmerica,  // The last name has two words, and takes any surplus.
};

enum class NameMeaning { kFirst, kMiddle, kLast, kSuffix };

constexpr bool getIsOptional(NameMeaning meaning) {
  return meaning == NameMeaning::kMiddle || meaning == NameMeaning::kSuffix;
}

struct NameOutput {
  std::wstring label;
  NameMeaning meaning;
};

// The value of each label.
using NameParts = std::map<std::wstring, std::wstring>;

class NameSplitter {
 public:
  using Log = std::function<void(const std::wstring& line)>;

  // `outputs`, one at least, are in the order in which a name gives its parts. They must outlive
  // the splitter.
  NameSplitter(const std::vector<NameOutput>& outputs, NameFormat format, Log log);

  // Holds every label; those for which the name has no word are empty.
  NameParts split(const std::wstring& text);

 private:
  bool getIsJoinPrefixes() const;
  bool getIsFindLastNameFromDelimiter() const;
  std::wstring prepare(const std::wstring& name) const;

  // The stages of one attempt. It fails when it is worth trying again with fewer delimiters.
  bool attempt(const std::wstring& name, size_t level);
  std::wstring takeLastNameBeforeComma(const std::wstring& name);
  void takeTrailingSuffix();
  void joinDoubleSurname();
  void assignTooFewParts();
  void assignParts();
  size_t absorbingOutput() const;
  bool isSuffix(const std::wstring& word) const;

  const std::vector<NameOutput>& outputs_;
  bool isLatinAmerica_;
  Log log_;

  // The current attempt: what is settled, and the outputs and words that are still open.
  NameParts parts_;
  std::vector<NameOutput> open_;
  std::vector<std::wstring> words_;
};

}  // namespace tavex::vel::validation

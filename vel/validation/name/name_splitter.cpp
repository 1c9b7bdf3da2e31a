#include "vel/validation/name/name_splitter.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "vel/validation/name/name_text.h"
#include "vel/validation/name/name_validation_utilities.h"

namespace tavex::vel::validation {
namespace {

using enum NameMeaning;
using namespace name_text;

std::optional<size_t> lastWithMeaning(std::span<const NameOutput> outputs, NameMeaning meaning) {
  for (size_t i = outputs.size(); i-- > 0;) {
    if (outputs[i].meaning == meaning) return i;
  }
  return std::nullopt;
}

void appendWord(std::wstring& text, const std::wstring& word) {
  if (!text.empty()) text += L' ';
  text += word;
}

// At the later levels a word keeps the punctuation that followed it: "JR." is still a suffix.
std::wstring withoutClosingPunctuation(const std::wstring& word) {
  return word.substr(0, word.find_last_not_of(kDelimiters) + 1);
}

}  // namespace

NameSplitter::NameSplitter(const std::vector<NameOutput>& outputs, NameFormat format, Log log)
    : outputs_(outputs),
      isLatinAmerica_(format == NameFormat::kLatinAmerica),
      log_(std::move(log)) {}

NameParts NameSplitter::split(const std::wstring& text) {
  const std::wstring uncaptioned = removeLeadingText(text);
  if (outputs_.size() == 1) return {{outputs_.front().label, removeDelimiters(uncaptioned)}};

  const std::wstring name = prepare(uncaptioned);
  for (size_t level = 0; !attempt(name, level);) ++level;
  if (getIsJoinPrefixes()) {
    for (auto& [label, value] : parts_) value = unjoin(value);
  }
  return std::move(parts_);
}

bool NameSplitter::getIsJoinPrefixes() const {
  return lastWithMeaning(outputs_, kLast).has_value();
}

bool NameSplitter::getIsFindLastNameFromDelimiter() const {
  return !isLatinAmerica_ && outputs_.front().meaning == kLast;
}

bool NameSplitter::isSuffix(const std::wstring& word) const {
  return NameValidationUtilities::getIsSuffix(withoutClosingPunctuation(word), isLatinAmerica_);
}

std::wstring NameSplitter::prepare(const std::wstring& name) const {
  const std::wstring untitled =
      outputs_.front().meaning == kFirst ? removeTitles(name, isLatinAmerica_) : name;
  if (untitled != name) log_(L"  Removed title --> [" + untitled + L"]");
  const std::wstring joined = getIsJoinPrefixes() ? joinPrefixes(untitled) : untitled;
  if (joined != untitled) log_(L"  Joined prefixes --> [" + joined + L"]");
  return joined;
}

bool NameSplitter::attempt(const std::wstring& name, size_t level) {
  for (const NameOutput& output : outputs_) parts_[output.label].clear();
  if (name.empty()) return true;
  open_ = outputs_;

  words_.clear();
  const std::wstring rest = getIsFindLastNameFromDelimiter() ? takeLastNameBeforeComma(name) : name;
  for (ParsedWord& parsed : parse(rest, level)) {
    // Punctuation alone, such as the full stop of a removed title, is no word.
    if (!removeDelimiters(parsed.word).empty()) words_.push_back(std::move(parsed.word));
  }
  log_(L"    Parsing at index (" + std::to_wstring(level) + L") resulted in (" +
       std::to_wstring(words_.size()) + L") parts");

  if (!words_.empty() && !open_.empty()) takeTrailingSuffix();
  if (words_.empty() || open_.empty()) return true;
  joinDoubleSurname();

  if (words_.size() == open_.size()) {
    log_(L"      #Parts = #Outputs (done)");
    assignParts();
  } else if (words_.size() < open_.size()) {
    log_(L"      #Parts < #Outputs (done)");
    assignTooFewParts();
  } else if (level + 1 < kDelimiters.size()) {
    log_(L"      #Parts > #Outputs (try reducing delimeter set)");
    return false;
  } else {
    log_(L"      #Parts > #Outputs (done - no reduction possible)");
    for (std::wstring& word : words_) word = removeDelimiters(word);
    assignParts();
  }
  return true;
}

// Settles the last name of "SMITH JR, JOHN", and its suffix, and returns the rest.
std::wstring NameSplitter::takeLastNameBeforeComma(const std::wstring& name) {
  const std::vector<ParsedWord> words = parse(name, 0);
  if (words.empty()) return name;
  const size_t comma = name.find_first_of(L",.", words.front().start);
  const auto rest = std::ranges::lower_bound(words, comma, {}, &ParsedWord::start);
  if (rest == words.end()) return name;

  std::span<const ParsedWord> surname(words.begin(), rest);
  const std::optional<size_t> suffix = lastWithMeaning(open_, kSuffix);
  if (suffix && surname.size() > 1 && isSuffix(surname.back().word)) {
    parts_[open_[*suffix].label] = surname.back().word;
    open_.erase(open_.begin() + *suffix);
    surname = surname.first(surname.size() - 1);
  }

  std::wstring& lastName = parts_[open_.front().label];
  for (const ParsedWord& parsed : surname) appendWord(lastName, parsed.word);
  open_.erase(open_.begin());
  log_(L"  Last name via delimiter = [" + lastName + L"]");
  const std::wstring remainder = name.substr(rest->start);
  log_(L"  New string (minus last name) --> [" + remainder + L"]");
  return remainder;
}

void NameSplitter::takeTrailingSuffix() {
  if (open_.back().meaning != kSuffix) return;
  if (isSuffix(words_.back())) {
    log_(L"    Handling suffix (assign part)");
    parts_[open_.back().label] = withoutClosingPunctuation(words_.back());
    words_.pop_back();
  }
  log_(L"    Handling suffix (remove label)");
  open_.pop_back();
}

void NameSplitter::joinDoubleSurname() {
  if (!isLatinAmerica_ || words_.size() <= 2 || open_.back().meaning != kLast) return;
  const std::wstring second = std::move(words_.back());
  words_.pop_back();
  words_.back() += JOIN_CHAR + second;
}

// The suffix and then the optional outputs stay empty; if that is not enough, so do the first ones.
void NameSplitter::assignTooFewParts() {
  const auto suffix = std::ranges::find(open_, kSuffix, &NameOutput::meaning);
  if (suffix != open_.end()) open_.erase(suffix);

  size_t surplus = open_.size() - words_.size();
  for (auto output = open_.rbegin(); !words_.empty(); ++output) {
    if (surplus > 0 && getIsOptional(output->meaning)) {
      --surplus;
      continue;
    }
    parts_[output->label] = std::move(words_.back());
    words_.pop_back();
  }
}

// One word for each output, and all surplus words for one of them.
void NameSplitter::assignParts() {
  if (const std::optional<size_t> suffix = lastWithMeaning(open_, kSuffix)) {
    const size_t surplus = words_.size() - open_.size();
    const size_t word = *suffix > absorbingOutput() ? *suffix + surplus : *suffix;
    if (!isSuffix(words_[word])) open_.erase(open_.begin() + *suffix);
  }

  auto word = words_.begin();
  for (size_t i = 0; i < open_.size(); ++i) {
    std::wstring& part = parts_[open_[i].label];
    if (i != absorbingOutput()) {
      part = *word++;
      continue;
    }
    const auto reservedForLater = words_.end() - (open_.size() - i - 1);
    while (word != reservedForLater) appendWord(part, *word++);
  }
}

size_t NameSplitter::absorbingOutput() const {
  return lastWithMeaning(open_, isLatinAmerica_ ? kLast : kMiddle).value_or(open_.size() - 1);
}

}  // namespace tavex::vel::validation

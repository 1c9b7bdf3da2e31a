#include "vel/document/layout/paragraph_creator.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>

#include "jnx/utilities/letters.h"
#include "vel/document/layout/line_creator.h"
#include "vel/document/layout/sentence_creator.h"

namespace tavex::vel::document {
namespace {

// The widest gaps (figures, footers) are left out when the threshold is chosen.
constexpr double kShareOfGapsKept = 0.95;

constexpr std::wstring_view kItemNumerals[] = {
    L"i",   L"ii", L"iii", L"iv",   L"v",     L"vi",   L"vii", L"viii", L"ix",
    L"x",   L"xi", L"xii", L"xiii", L"xiv",   L"xv",   L"xvi", L"xvii", L"xviii",
    L"xix", L"xx", L"xxi", L"xxii", L"xxiii", L"xxiv", L"xxv"};

// Digits, with at most one other character (a line break excepted) behind the first of them.
bool isItemNumber(std::wstring_view text) {
  constexpr std::wstring_view kDigits = L"0123456789";
  constexpr std::wstring_view kLineBreaks = L"\n\r\u2028\u2029";
  const std::size_t other = text.find_first_not_of(kDigits);
  if (other == text.npos) return !text.empty();
  return other > 0 && kLineBreaks.find(text[other]) == text.npos &&
         text.find_first_not_of(kDigits, other + 1) == text.npos;
}

bool isItemLetter(std::wstring_view text) {
  if (text.size() != 1) return false;
  const wchar_t letter = ParagraphCreator::ToLowCase(text).front();
  return letter >= L'a' && letter <= L'z';
}

// The blank above each line in page pixels; nothing for a line that opens a page.
std::vector<std::optional<std::int64_t>> gapsAbove(const Groups<const Element*>& lines) {
  std::vector<std::optional<std::int64_t>> gaps(lines.size());
  Rectangle above;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Rectangle bounds = lines[i].front()->getRectangle();
    for (const Element* word : lines[i]) bounds.join(word->getRectangle());
    if (i > 0 && lines[i].front()->getPageIndex() == lines[i - 1].front()->getPageIndex()) {
      gaps[i] = std::int64_t{bounds.top} - above.bottom;
    }
    above = bounds;
  }
  return gaps;
}

int widestGapInParagraph(const std::vector<std::optional<std::int64_t>>& gaps) {
  std::vector<std::size_t> histogram;
  for (const auto& gap : gaps) {
    if (!gap || *gap < 0) continue;
    if (*gap >= std::ssize(histogram)) histogram.resize(*gap + 1);
    ++histogram[*gap];
  }
  return ParagraphCreator::getOtsuThreshold(histogram, kShareOfGapsKept);
}

// Cuts the bins beyond `fraction` of the counts and returns the sum of those that stay.
double trimTail(std::vector<std::size_t>& histogram, double fraction) {
  const double total = std::accumulate(histogram.begin(), histogram.end(), 0.0);
  double kept = 0;
  for (std::size_t bin = 0; bin < histogram.size(); ++bin) {
    if (total > 0 && kept / total > fraction) {
      histogram.resize(bin);
      break;
    }
    kept += static_cast<double>(histogram[bin]);
  }
  return kept;
}

std::size_t idOf(const Element* word) { return static_cast<std::size_t>(word->getId()); }

}  // namespace

Groups<std::size_t> ParagraphCreator::getParagraphIndices(const Document& document) const {
  const Groups<const Element*> lines = LineCreator().getLines(document);
  const auto gaps = gapsAbove(lines);
  const int widest_gap = widestGapInParagraph(gaps);

  Groups<std::size_t> paragraphs;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!gaps[i] || *gaps[i] > widest_gap || CheckBeginPositions(lines[i].front()->getToken())) {
      paragraphs.emplace_back();
    }
    for (const Element* word : lines[i]) {
      paragraphs.back().push_back(static_cast<std::size_t>(word - document.getElements().data()));
    }
  }
  return paragraphs;
}

Groups<std::size_t> ParagraphCreator::Extract(const Groups<Element*>& lines) {
  std::map<std::size_t, bool> ends_sentence;  // By id; of words that share one, the first counts.
  Groups<std::size_t> items;
  for (const auto& line : lines) {
    for (const Element* word : line) {
      ends_sentence.emplace(idOf(word), SentenceCreator::CheckEndPositions(word->getToken()));
      if (items.empty() || CheckBeginPositions(word->getToken())) items.emplace_back();
      items.back().push_back(idOf(word));
    }
  }
  for (const auto& item : items) {
    if (item.size() < 2) continue;
    const auto last = std::find_if(item.begin() + 1, item.end() - 1,
                                   [&](std::size_t id) { return ends_sentence[id]; });
    sentences_.emplace_back(item.begin() + 1, last + 1);
  }
  return items;
}

bool ParagraphCreator::CheckBeginPositions(std::wstring_view token) {
  if (token.starts_with(L'(')) token.remove_prefix(1);
  if (token.ends_with(L'.')) token.remove_suffix(1);
  if (token.ends_with(L')')) token.remove_suffix(1);
  return isItemNumber(token) || isItemLetter(token) ||
         std::find(std::begin(kItemNumerals), std::end(kItemNumerals), token) !=
             std::end(kItemNumerals);
}

std::wstring ParagraphCreator::ToLowCase(std::wstring_view text) {
  return jnx::utilities::toLower(text);
}

int ParagraphCreator::getOtsuThreshold(std::vector<std::size_t>& histogram, double fraction) {
  const double total = trimTail(histogram, fraction);
  const auto moment = [&](int bin) { return bin * static_cast<double>(histogram[bin]); };
  double total_moment = 0;
  for (int bin = 0; bin < std::ssize(histogram); ++bin) total_moment += moment(bin);

  int threshold = 0;
  double best_variance = 0;
  double lower = 0;
  double lower_moment = 0;
  for (int bin = 0; bin < std::ssize(histogram); ++bin) {
    lower += static_cast<double>(histogram[bin]);
    if (lower == 0) continue;
    const double upper = total - lower;
    if (upper == 0) break;
    lower_moment += moment(bin);
    const double separation = lower_moment / lower - (total_moment - lower_moment) / upper;
    const double variance = upper * lower * (separation * separation) / total / total;
    if (variance > best_variance) {
      best_variance = variance;
      threshold = bin;
    }
  }
  return threshold;
}

}  // namespace tavex::vel::document

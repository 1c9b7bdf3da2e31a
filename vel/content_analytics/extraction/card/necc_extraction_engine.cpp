// The card-number engine: its settings, its candidates and the expiry date.

#include "vel/content_analytics/extraction/card/necc_extraction_engine.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "vel/content_analytics/extraction/extraction_errors.h"
#include "vel/document/layout/line_segment_creator.h"

namespace tavex::vel::content_analytics::extraction {

using document::Field;
using document::Rectangle;

const std::wstring NECCExtractionEngine::NECC_EXTRACTION_ENGINE_TYPE = L"NECCExtractionEngine";

namespace {

// The largest gap between the words of one segment, in heights of the left word.
constexpr float kSegmentGapHeights = 10.0f;
// How much of the first group's width a stacked group must share.
constexpr float kStackedOverlap = 0.8f;
// The longest digit run that can still pass the issuer test.
constexpr std::size_t kLongestCardNumber = 19;
// An expiry date must lie inside the page's central band, in normalised units.
constexpr int kBandMin = 100;
constexpr int kBandMax = 900;

bool isDigits(const std::wstring& text, std::size_t shortest, std::size_t longest) {
  return text.size() >= shortest && text.size() <= longest &&
         std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool isPunctuation(wchar_t c) {
  return std::wstring_view(L"-.,;:'\"`~").find(c) != std::wstring_view::npos;
}

std::wstring withoutPunctuation(const std::wstring& text) {
  std::wstring digits;
  for (wchar_t c : text) {
    if (!isPunctuation(c)) digits += c;
  }
  return digits;
}

bool isExpiryDate(const std::wstring& text) {
  static const std::wregex pattern(L"((0[123456789]|10|11|12).[1234][0-9])|99.99");
  return std::regex_match(text, pattern);
}

bool inCentralBand(const Rectangle& normalised) {
  return normalised.left >= kBandMin && normalised.top >= kBandMin &&
         normalised.right <= kBandMax && normalised.bottom <= kBandMax;
}

std::wstring asDate(std::wstring text) {
  text[2] = L'/';
  return text;
}

const std::wstring& tokenOf(const Document& document, std::size_t index) {
  return document.getElement(static_cast<int>(index)).getToken();
}

}  // namespace

NECCExtractionEngine::NECCExtractionEngine(const NECCExtractionEngine& other)
    : ExtractionEngine(other), sectionName(other.sectionName), fieldNames(other.fieldNames) {}

NECCExtractionEngine& NECCExtractionEngine::operator=(const NECCExtractionEngine& other) {
  if (this == &other) return *this;
  sectionName = other.sectionName;
  fieldNames = other.fieldNames;
  debugStream = other.debugStream;
  return *this;
}

void NECCExtractionEngine::initialize(Configuration& configuration, const std::wstring& section) {
  if (configureDebugLog(configuration, section, debugStream)) {
    debugStream.line("[", section, "] Initializing");
  }
  if (configuration.getWStringValue(section + L".EngineType") != NECC_EXTRACTION_ENGINE_TYPE) {
    throw std::runtime_error(errors::kNotNecc);
  }
  std::vector<std::wstring> labels = configuration.getWStringValues(section + L".FieldNames");
  if (labels.size() < 2) {
    throw std::runtime_error(
        "NECCExtractionEngine needs the labels of the number and the expiry "
        "date in " +
        tavex::jnx::utilities::Io::toUTF8(section) + ".FieldNames");
  }
  sectionName = section;
  fieldNames = std::move(labels);
}

Field NECCExtractionEngine::candidate(const Document& document,
                                      const std::vector<std::size_t>& elements,
                                      std::wstring value) const {
  const auto& first = document.getElement(static_cast<int>(elements.front()));
  Rectangle rectangle = first.getRectangle();
  for (std::size_t index : elements) {
    rectangle.join(document.getElement(static_cast<int>(index)).getRectangle());
  }
  return Field(0, first.getPageIndex(), rectangle, fieldNames[0], std::move(value), 1.0f, 0.0f);
}

void NECCExtractionEngine::tryDigitGroups(const Document& document, const LineSegments& segments,
                                          std::size_t digits, std::size_t groups,
                                          std::vector<Field>& candidates) const {
  for (const auto& segment : segments) {
    for (std::size_t start = 0; start + groups <= segment.size(); ++start) {
      const std::vector<std::size_t> run(segment.begin() + start, segment.begin() + start + groups);
      std::wstring value;
      bool all = true;
      for (std::size_t index : run) {
        const std::wstring& token = tokenOf(document, index);
        all = all && isDigits(token, digits, digits);
        value += token;
      }
      if (all) candidates.push_back(candidate(document, run, std::move(value)));
    }
  }
}

void NECCExtractionEngine::tryFourDigitGroups(const Document& document,
                                              const LineSegments& segments,
                                              std::vector<Field>& candidates) const {
  tryDigitGroups(document, segments, 4, 4, candidates);
}

void NECCExtractionEngine::tryFiveDigitGroups(const Document& document,
                                              const LineSegments& segments,
                                              std::vector<Field>& candidates) const {
  tryDigitGroups(document, segments, 5, 3, candidates);
}

void NECCExtractionEngine::trySixteenDigitsTotal(const Document& document,
                                                 const LineSegments& segments,
                                                 std::vector<Field>& candidates) const {
  for (const auto& segment : segments) {
    std::vector<bool> marked(segment.size());
    for (std::size_t i = 0; i < segment.size(); ++i) {
      marked[i] =
          isDigits(withoutPunctuation(tokenOf(document, segment[i])), 1, kLongestCardNumber);
    }
    for (std::size_t start = 0; start < segment.size(); ++start) {
      std::vector<std::size_t> run;
      std::wstring value;
      std::wstring digits;
      for (std::size_t i = start; i < segment.size() && marked[i]; ++i) {
        const std::wstring& token = tokenOf(document, segment[i]);
        run.push_back(segment[i]);
        value += token;
        digits += withoutPunctuation(token);
        if (digits.size() > kLongestCardNumber) break;
        if (isPotentialCCNumber(digits)) candidates.push_back(candidate(document, run, value));
      }
    }
  }
}

void NECCExtractionEngine::tryStackedDigitGroups(const Document& document,
                                                 const LineSegments& segments,
                                                 std::vector<Field>& candidates) const {
  for (std::size_t k = 0; k + 3 < segments.size(); ++k) {
    for (std::size_t first : segments[k]) {
      if (!isDigits(tokenOf(document, first), 4, 4)) continue;
      const Rectangle& top = document.getElement(static_cast<int>(first)).getRectangle();
      std::vector<std::size_t> chain{first};
      for (std::size_t next = k + 1; next < segments.size() && chain.size() < 4; ++next) {
        const auto& segment = segments[next];
        const auto below = std::find_if(segment.begin(), segment.end(), [&](std::size_t index) {
          return top.horizontalOverlap(
                     document.getElement(static_cast<int>(index)).getRectangle()) >=
                 kStackedOverlap;
        });
        if (below == segment.end()) continue;
        if (!isDigits(tokenOf(document, *below), 4, 4)) break;
        chain.push_back(*below);
      }
      if (chain.size() == 4) {
        std::wstring value;
        for (std::size_t index : chain) value += tokenOf(document, index);
        candidates.push_back(candidate(document, chain, std::move(value)));
      }
    }
  }
}

bool NECCExtractionEngine::addExpiryDate(Document& document, const LineSegments& segments) {
  const int count = static_cast<int>(document.getElements().size());
  for (int i = 0; i < count; ++i) {
    const auto& element = document.getElement(i);
    if (!isExpiryDate(element.getToken()) ||
        !inCentralBand(element.getRectangle(&document, true, false))) {
      continue;
    }
    const int page = element.getPageIndex();
    const Rectangle rectangle = element.getRectangle();
    document.addField(page, rectangle, fieldNames[1], asDate(element.getToken()), 1.0f);
    return true;
  }
  for (const auto& segment : segments) {
    for (std::size_t k = 0; k + 1 < segment.size(); ++k) {
      const auto& first = document.getElement(static_cast<int>(segment[k]));
      const auto& second = document.getElement(static_cast<int>(segment[k + 1]));
      const std::wstring joined = first.getToken() + second.getToken();
      Rectangle normalised = first.getRectangle(&document, true, false);
      normalised.join(second.getRectangle(&document, true, false));
      if (!isExpiryDate(joined) || !inCentralBand(normalised)) continue;
      Rectangle rectangle = first.getRectangle();
      rectangle.join(second.getRectangle());
      document.addField(first.getPageIndex(), rectangle, fieldNames[1], asDate(joined), 1.0f);
      return true;
    }
  }
  return false;
}

bool NECCExtractionEngine::extract(Document& document) {
  debugStream.line("[", sectionName, "] Extracting document");
  document::LineSegmentCreator creator(document);
  creator.setHorizontalThreshold(kSegmentGapHeights);
  const LineSegments segments = creator.getLineSegmentIndices();

  std::vector<Field> candidates;
  tryFourDigitGroups(document, segments, candidates);
  tryFiveDigitGroups(document, segments, candidates);
  trySixteenDigitsTotal(document, segments, candidates);
  tryStackedDigitGroups(document, segments, candidates);
  if (!candidates.empty()) {
    const Field* longest = &candidates.front();
    for (const Field& field : candidates) {
      if (field.getValue().size() > longest->getValue().size()) longest = &field;
    }
    document.addField(longest->getPageIndex(), longest->getRectangle(), longest->getLabel(),
                      longest->getValue(), 1.0f);
  }
  addExpiryDate(document, segments);
  return true;
}

void NECCExtractionEngine::initializeTraining(bool, bool) {
  debugStream.line("[", sectionName, "] Initialize training");
}

bool NECCExtractionEngine::addTrainingDocument(Document&, int) { return true; }

bool NECCExtractionEngine::trainModel() { return true; }

void NECCExtractionEngine::saveRuntimeModelTo(std::ostream&) {}

void NECCExtractionEngine::loadRuntimeModelFrom(std::istream&) {}

ExtractionEngine::ModelStatus NECCExtractionEngine::getModelStatus() {
  return ModelStatus(true, false, false, false, NECC_EXTRACTION_ENGINE_TYPE, sectionName, L"1.0",
                     fieldNames);
}

void NECCExtractionEngine::clearTemporaryStorage() {}

}  // namespace tavex::vel::content_analytics::extraction

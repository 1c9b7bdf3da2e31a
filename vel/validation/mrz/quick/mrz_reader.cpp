/*
 * Turns the engine's reading of a zone into an Mrz, all or nothing: a failure throws, and a
 * missing zone or a single unusable line gives an Mrz without lines.
 */
#include "vel/validation/mrz/quick/mrz_reader.h"

#include <algorithm>
#include <stdexcept>

#include "jnx/qpxwrapper/qpx.h"

namespace tavex::jnx::quick_extractor {
namespace {

constexpr char kFilledIn = 'F';
constexpr float kSurestGrade = 9;

}  // namespace

Mrz EqpxMrzReader::read(const qpxwrapper::native::QpxImage& image, bool correctCheckDigits) const {
  return toMrz(vel::mrz::readZone(image, {.repairCheckDigits = correctCheckDigits}));
}

Mrz EqpxMrzReader::toMrz(const vel::mrz::ZoneReading& reading) {
  if (reading.status < 0) throw std::runtime_error(qpxwrapper::native::Qpx::error(reading.status));
  if (!reading.found || reading.lines.empty()) return {};

  const size_t length = reading.lines.front().text.size();
  std::vector<MrzData> lines;
  for (const vel::mrz::ZoneLine& line : reading.lines) {
    // A line shorter than the first, in text or confidences, voids the zone; a longer one is cut
    // to the first one's length.
    const bool isWhole = std::min(line.text.size(), line.confidences.size()) >= length &&
                         line.confidences.find(kFilledIn) == std::string::npos;
    if (!isWhole) return {};

    std::vector<MrzDigit> digits(length);
    for (size_t i = 0; i < length; ++i) {
      // Confidences arrive as digit characters: '7' becomes 7 / 9, about 0.78.
      digits[i] = {line.text[i], static_cast<float>(line.confidences[i] - '0') / kSurestGrade};
    }
    lines.emplace_back(std::move(digits));
  }
  return Mrz(std::move(lines));
}

}  // namespace tavex::jnx::quick_extractor

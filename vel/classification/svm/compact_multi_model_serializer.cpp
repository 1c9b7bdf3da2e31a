// Writes and reads compact binary models.

#include "vel/classification/svm/compact_multi_model_serializer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace tavex::vel::classification::svm {
namespace {

// Writes a model as raw native-order bytes and reads it back on machines of either byte order.
// getFeatures turns the sparse table, one list of (class, weight) pairs per feature, into dense
// rows of 16-bit codes per class, and serialize writes those rows after the marks and thresholds.
// Reading must start with deserializeByteTests, because it sets m_swap, which every later read
// consults. deserialize then takes the fields in the order serialize wrote them and rebuilds the
// sparse lists.
constexpr std::int32_t kIntegerMark = 12345;
constexpr float kFloatMark = 54321.12f;
// Neighbouring floats near 54321 lie 2^-8, about 0.0039, apart, so this tolerance accepts only the
// exact mark.
constexpr float kMarkTolerance = 0.001f;
// 12345 is 0x00003039; with its four bytes reversed it reads as 0x39300000.
constexpr std::uint32_t kSwappedIntegerMark = 0x39300000;
constexpr float kCodeRange = 64000.0f;
// Weights of this magnitude or less become the code of zero, and are dropped on reading.
constexpr double kZeroWeight = 1e-6;
// The range always reaches up to the smallest normal float.
constexpr float kSmallestMaximum = std::numeric_limits<float>::min();

[[noreturn]] void endsEarly() { throw std::runtime_error("Compact model: the file ends early"); }

template <class Value>
Value reversed(Value value) {
  // Works on a byte copy, so that one template serves integers and floats without reading a float
  // through an integer pointer. For two bytes the loop runs once, for four bytes twice.
  unsigned char bytes[sizeof(Value)];
  std::memcpy(bytes, &value, sizeof bytes);
  for (std::size_t i = 0; i < sizeof bytes / 2; ++i)
    std::swap(bytes[i], bytes[sizeof bytes - 1 - i]);
  std::memcpy(&value, bytes, sizeof bytes);
  return value;
}

template <class Value>
void writeValue(Value value, std::ostream& out) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class Value>
Value readValue(std::istream& in, bool swap) {
  Value value{};
  in.read(reinterpret_cast<char*>(&value), sizeof value);
  // A short read leaves the value partly filled, so the byte count is checked before anything uses
  // it.
  if (in.gcount() != static_cast<std::streamsize>(sizeof value)) endsEarly();
  return swap ? reversed(value) : value;
}

}  // namespace

unsigned int CompactMultiModelSerializer::swapUint32(unsigned int value) { return reversed(value); }
unsigned short CompactMultiModelSerializer::swapUint16(unsigned short value) {
  return reversed(value);
}
float CompactMultiModelSerializer::swapFloat(float value) { return reversed(value); }

void CompactMultiModelSerializer::writeUint32(unsigned int value, std::ostream& out) {
  writeValue(static_cast<std::uint32_t>(value), out);
}
void CompactMultiModelSerializer::writeUint16(unsigned short value, std::ostream& out) {
  writeValue(static_cast<std::uint16_t>(value), out);
}
void CompactMultiModelSerializer::writeFloat(float value, std::ostream& out) {
  writeValue(value, out);
}
unsigned int CompactMultiModelSerializer::readUint32(std::istream& in) {
  return readValue<std::uint32_t>(in, m_swap);
}
unsigned short CompactMultiModelSerializer::readUint16(std::istream& in) {
  return readValue<std::uint16_t>(in, m_swap);
}
float CompactMultiModelSerializer::readFloat(std::istream& in) {
  return readValue<float>(in, m_swap);
}

void CompactMultiModelSerializer::getFeatures(const CompactMultiModel& model,
                                              std::vector<std::vector<unsigned short>>& codes,
                                              float& m, float& s) {
  // Two passes: the first finds the range of the weights, the second codes them. Each cell starts
  // as the code of zero, since the sparse table lists no entry for an absent weight.
  const FeatureTable& features = model.getFeatures();
  bool anyWeight = false;
  for (const auto& entry : features) anyWeight = anyWeight || !entry.empty();
  // From 0 when there is a weight, so that the zero code lies in the range whatever the signs.
  m = anyWeight ? 0.0f : std::numeric_limits<float>::max();
  float M = kSmallestMaximum;
  for (const auto& entry : features) {
    for (const auto& [c, weight] : entry) {
      if (weight < m) m = weight;
      if (weight > M) M = weight;
    }
  }
  // Maps [m, M] onto [0, 64000], which fits in 16 bits. Weights from -1 to 3 give s = 16000: zero
  // becomes code 16000, 0.5 becomes 24000 and 3 becomes 64000. Reading 24000 gives 24000 / 16000 -
  // 1 = 0.5.
  s = kCodeRange / (M - m);
  const auto zero = static_cast<unsigned short>(static_cast<int>(s * (0.0f - m)));
  codes.assign(model.getThresholds().size(), std::vector<unsigned short>(features.size(), zero));
  for (std::size_t d = 0; d < features.size(); ++d) {
    for (const auto& [c, weight] : features[d]) {
      // A class index at or beyond the number of thresholds has no row here, so its weight is left
      // out. If a feature lists a class twice, the later weight wins.
      if (static_cast<double>(std::fabs(weight)) > kZeroWeight && c < codes.size()) {
        codes[c][d] = static_cast<unsigned short>(static_cast<int>((weight - m) * s));
      }
    }
  }
}

void CompactMultiModelSerializer::serialize(const CompactMultiModel& model, std::ostream& out) {
  // The marks go first and in native order, because the reader learns the byte order from them
  // before it interprets any count.
  writeValue(kIntegerMark, out);
  writeFloat(kFloatMark, out);
  if (m_debug) coutThresholds(model.getThresholds());
  writeUint32(static_cast<unsigned>(model.getThresholds().size()), out);
  for (const float threshold : model.getThresholds()) writeFloat(threshold, out);

  std::vector<std::vector<unsigned short>> codes;
  float m = 0.0f;
  float s = 0.0f;
  getFeatures(model, codes, m, s);
  writeUint32(static_cast<unsigned>(model.getFeatures().size()), out);
  writeFloat(m, out);
  writeFloat(s, out);
  // Flattened row by row into one block for a single write. Class is the outer index, which is the
  // order in which deserialize reads the codes.
  std::vector<std::uint16_t> all;
  all.reserve(codes.size() * model.getFeatures().size());
  for (const auto& row : codes) all.insert(all.end(), row.begin(), row.end());
  out.write(reinterpret_cast<const char*>(all.data()),
            static_cast<std::streamsize>(all.size() * sizeof(std::uint16_t)));
  out.flush();
}

bool CompactMultiModelSerializer::deserializeByteTests(std::istream& in) {
  const std::uint32_t mark = readUint32(in);
  const float value = readFloat(in);
  // Both marks must agree on the order. The float arrives with its bytes reversed too, so it is
  // swapped back before the comparison.
  if (mark == kSwappedIntegerMark && std::fabs(swapFloat(value) - kFloatMark) < kMarkTolerance) {
    m_swap = true;
    if (m_debug) std::cout << "*** YES Swapping ***" << '\n';
    return true;
  }
  if (mark == static_cast<std::uint32_t>(kIntegerMark) &&
      std::fabs(value - kFloatMark) < kMarkTolerance) {
    m_swap = false;
    if (m_debug) std::cout << "*** Not Swapping ***" << '\n';
    return true;
  }
  if (m_debug) std::cout << "*** NOT A COMPACT MULTI MODEL ***" << '\n';
  // m_swap keeps its former value when the marks match neither form.
  return false;
}

CompactMultiModel CompactMultiModelSerializer::deserialize(std::istream& in) {
  if (!deserializeByteTests(in)) return {};
  // Containers grow as the values arrive, so that a damaged count claims no memory.
  const std::uint32_t classes = readUint32(in);
  std::vector<float> thresholds;
  for (std::uint32_t c = 0; c < classes; ++c) thresholds.push_back(readFloat(in));
  if (m_debug) coutThresholds(thresholds);
  const std::uint32_t dimension = readUint32(in);
  const float m = readFloat(in);
  const float s = readFloat(in);

  FeatureTable features;
  for (std::uint32_t c = 0; c < classes; ++c) {
    for (std::uint32_t d = 0; d < dimension; ++d) {
      const float value = static_cast<float>(readUint16(in)) / s + m;
      // The codes arrive class by class, so the first class creates one list per feature and later
      // classes append to it. Each list therefore ends up in ascending class order. With no
      // classes the table stays empty, whatever the dimension.
      if (c == 0) features.emplace_back();
      if (static_cast<double>(std::fabs(value)) > kZeroWeight) features[d].emplace_back(c, value);
    }
  }
  CompactMultiModel model;
  model.setThresholds(thresholds);
  model.setFeatures(features);
  return model;
}

void CompactMultiModelSerializer::coutThresholds(const std::vector<float>& thresholds) {
  float sum = 0.0f;
  for (const float threshold : thresholds) sum += threshold;
  std::cout << "THRESHOLDS:  CountF = " << thresholds.size() << " SumF = " << sum
            << " SumS = " << thresholds.size() << '\n';
}

void CompactMultiModelSerializer::coutFeatures(const FeatureTable& features) {
  std::size_t count = 0;
  float sum = 0.0f;
  for (const auto& entry : features) {
    count += entry.size();
    for (const auto& pair : entry) sum += pair.second;
  }
  std::cout << "FEATURES:  CountF = " << count << " SumF = " << sum << " SumS = " << features.size()
            << '\n';
}

}  // namespace tavex::vel::classification::svm

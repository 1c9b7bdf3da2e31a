// The compact binary file of a CompactMultiModel: two byte-order marks, the thresholds as floats
// and the class-by-feature weight matrix quantised to 16-bit codes between 0 and 64000.
//
//   int32 12345, float 54321.12, uint32 C, C floats, uint32 D, float m, float s, C x D uint16
//
// A weight w is stored as trunc((w - m) s) and read back as q / s + m. Neither the model's name
// nor its class names are stored. Values are in the writer's byte order; the reader detects and
// reverses the other.
#pragma once

#include <iosfwd>
#include <vector>

#include "vel/classification/svm/compact_multi_model.h"

namespace tavex::vel::classification::svm {

class CompactMultiModelSerializer {
 public:
  CompactMultiModelSerializer() = default;

  void serialize(const CompactMultiModel& model, std::ostream& out);
  // An empty model, and no exception, when the marks are neither form; throws
  // "Compact model: the file ends early" for a stream that ends inside the model.
  CompactMultiModel deserialize(std::istream& in);
  // Reads the two marks and sets the byte order; false when the stream is not in this format.
  bool deserializeByteTests(std::istream& in);

  // The C rows of D codes, the minimum m and the scale s.
  void getFeatures(const CompactMultiModel& model, std::vector<std::vector<unsigned short>>& codes,
                   float& m, float& s);

  void writeUint32(unsigned int value, std::ostream& out);
  void writeUint16(unsigned short value, std::ostream& out);
  void writeFloat(float value, std::ostream& out);
  unsigned int readUint32(std::istream& in);
  unsigned short readUint16(std::istream& in);
  float readFloat(std::istream& in);
  static unsigned int swapUint32(unsigned int value);
  static unsigned short swapUint16(unsigned short value);
  static float swapFloat(float value);

  // Checksum lines on standard output, printed only with the debug flag.
  void coutThresholds(const std::vector<float>& thresholds);
  void coutFeatures(const FeatureTable& features);
  void setDebug(bool debug) { m_debug = debug; }

 private:
  bool m_swap = false;
  bool m_debug = false;
};

}  // namespace tavex::vel::classification::svm

// Writes models as XML, one element a line.

#include <ostream>
#include <sstream>

#include "vel/classification/svm/kernel_names.h"
#include "vel/classification/svm/model_serializers.h"

namespace tavex::vel::classification::svm {
namespace {

using jnx::utilities::Xml;

// Renders models as XML in the element order that the reader expects. The helpers in the unnamed
// namespace write bare elements and do not flush; the public functions add the declaration where
// the text stands alone and flush once at the end, so a model of many classes does not flush after
// each one. Numbers follow the formatting state of the stream they are sent to.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Element and attribute names go out as they are, without escaping, so callers must pass legal XML
// names.
template <class Pair>
void savePair(const char* element, const char* first, const char* second, const Pair& pair,
              std::ostream& out) {
  out << '<' << element << ' ' << first << "=\"" << pair.first << "\" " << second << "=\""
      << pair.second << "\"/>\n";
}

void writeBinaryModel(const BinaryModel& model, std::ostream& out) {
  out << "<BinaryModel name=\"";
  // The name is free text inside a quoted attribute, so it is encoded here and decoded by the
  // reader.
  Xml::xmlify(model.getName(), out);
  out << "\">\n";
  // deserializeBinaryModel matches these elements by position; adding, moving or dropping one
  // needs the same change there.
  saveFloatPair("Calibration", "a", "b", model.getCalibrationParameters(), out);
  saveFloatPair("Costs", "positive", "negative", model.getCosts(), out);
  saveIntPair("Examples", "positive", "negative", model.getPositiveNegative(), out);
  saveFloatPair("Priors", "positive", "negative", model.getPriors(), out);
  saveFloatPair("OriginalCosts", "positive", "negative", model.getOriginalCosts(), out);
  out << "<Kernel type=\"" << kernelName(model.getKernelType()) << "\">\n";
  for (const float parameter : model.getKernelParameters()) {
    out << "<KernelParameter value=\"" << parameter << "\"/>\n";
  }
  out << "</Kernel>\n";
  out << "<Threshold value=\"" << model.getThreshold() << "\"/>\n";
  out << "<SupportVectors>\n";
  for (const auto& [alpha, vector] : model.getSupportVectors()) {
    // With default formatting alpha is rounded: 0.12345678 is written as 0.123457, so a model read
    // back can differ slightly in its alphas.
    out << "<SupportVector alpha=\"" << alpha << "\">\n";
    Xml::xmlify(vector, out);
    out << "</SupportVector>\n";
  }
  out << "</SupportVectors>\n";
  out << "</BinaryModel>\n";
}

void writeMultiModel(const MultiModel& model, std::ostream& out) {
  out << "<MultiModel name=\"";
  Xml::xmlify(model.getName(), out);
  // The reader refuses a model without n, so it is written even when the count is 0.
  out << "\" n=\"" << model.getBinaryModels().size() << "\">\n";
  for (const BinaryModel& binary : model.getBinaryModels()) writeBinaryModel(binary, out);
  out << "</MultiModel>\n";
}

}  // namespace

void saveFloatPair(const char* element, const char* first, const char* second,
                   const std::pair<float, float>& pair, std::ostream& out) {
  savePair(element, first, second, pair, out);
}

void saveIntPair(const char* element, const char* first, const char* second,
                 const std::pair<int, int>& pair, std::ostream& out) {
  savePair(element, first, second, pair, out);
}

void serializeBinaryModel(const BinaryModel& model, std::ostream& out) {
  writeBinaryModel(model, out);
  out.flush();
}

void BinaryModelSerializer::serialize(const BinaryModel& model, std::ostream& out) {
  out << kDeclaration;
  serializeBinaryModel(model, out);
}

void MultiModelSerializer::serializeMultiModel(const MultiModel& model, std::ostream& out) {
  writeMultiModel(model, out);
  out.flush();
}

void MultiModelSerializer::serializeToStream(const MultiModel& model, std::ostream& out) {
  out << kDeclaration;
  serializeMultiModel(model, out);
}

void MultiModelSerializer::serialize(const MultiModel& model, std::ostream& out, bool withLength) {
  if (!withLength) {
    serializeToStream(model, out);
    return;
  }
  // The length has to go out before the first byte of the document, so the text is rendered in
  // memory first. The fresh stream also has default formatting, whatever is set on the target.
  std::ostringstream document;
  serializeToStream(model, document);
  const std::string text = document.str();
  // Counts the document alone, without these digits and the line feed. It is an int because the
  // reader extracts an int.
  out << static_cast<int>(text.size()) << '\n';
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
}

}  // namespace tavex::vel::classification::svm

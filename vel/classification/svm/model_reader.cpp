// Reads models from XML parsed in place, with no entity translation.

#include <algorithm>
#include <boost/property_tree/detail/rapidxml.hpp>
#include <istream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "jnx/utilities/io.h"
#include "vel/classification/svm/errors.h"
#include "vel/classification/svm/kernel_names.h"
#include "vel/classification/svm/model_serializers.h"
#include "vel/classification/svm/xml_parsing.h"

namespace tavex::vel::classification::svm {
namespace {

namespace rapidxml = boost::property_tree::detail::rapidxml;
using jnx::utilities::Io;
using jnx::utilities::Xml;

// Builds models from an XML node tree. Each text entry point needs a mutable buffer, which
// parseXmlInPlace parses before handing the root node to a callback. The callback walks the
// siblings strictly in the order in which the writer emits them, so position matters as much as
// name. Wrong nodes are reported through kModelNodeTexts, wrong attributes in pairs and on
// MultiModel through refuse(), and both surface as exceptions, so a caller gets either a finished
// model or none.
[[noreturn]] void refuse() { throw std::runtime_error(errors::kModelXml); }

// Parsed as a double and then narrowed, so digits beyond float precision are rounded away.
float floatOf(const char* text) { return static_cast<float>(Io::parseDouble(text)); }

// Each attribute must be one of the two; a repeated one overrides the earlier.
template <class Pair, class Convert>
Pair loadPair(const xml_node* node, const char* element, const char* first, const char* second,
              Convert convert) {
  // The null test comes first because callers pass the result of a sibling step unchecked; a
  // missing element is thus refused here and not dereferenced.
  if (node == nullptr || node->type() != rapidxml::node_element ||
      std::string_view(node->name()) != element) {
    refuse();
  }
  // Value-initialised, so an attribute that is absent leaves its half at zero: a Costs element
  // with just positive="2" loads as (2, 0).
  Pair pair{};
  for (auto* attribute = node->first_attribute(); attribute != nullptr;
       attribute = attribute->next_attribute()) {
    if (std::string_view(attribute->name()) == first) {
      pair.first = convert(attribute->value());
    } else if (std::string_view(attribute->name()) == second) {
      pair.second = convert(attribute->value());
    } else {
      refuse();
    }
  }
  return pair;
}

// The children of `parent`, each an element `name` with the single attribute `attribute`.
template <class Visit>
void forEachChild(const xml_node* parent, const char* name, const char* attribute, Visit visit) {
  // A parent without children leads to no visit. One child of another name ends the whole load, as
  // checkNodeName runs before its visit.
  for (const xml_node* child = parent->first_node(); child != nullptr;
       child = child->next_sibling()) {
    checkNodeName(child, name);
    visit(*child, getSingleAttributeValue(child, attribute));
  }
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const document::NodeTexts kModelNodeTexts{"[01017] ", "[01018] ", "[01019] ",
                                          "'",        ".",        errors::kModelXml};

std::pair<float, float> loadFloatPair(const xml_node* node, const char* element, const char* first,
                                      const char* second) {
  return loadPair<std::pair<float, float>>(node, element, first, second, floatOf);
}

std::pair<int, int> loadIntPair(const xml_node* node, const char* element, const char* first,
                                const char* second) {
  return loadPair<std::pair<int, int>>(node, element, first, second,
                                       [](const char* text) { return Io::parseInt(text); });
}

void checkNodeName(const xml_node* node, const char* name) {
  document::checkNodeName(node, name, kModelNodeTexts);
}

const char* getSingleAttributeValue(const xml_node* node, const char* name) {
  return document::getSingleAttributeValue(node, name, kModelNodeTexts);
}

BinaryModel deserializeBinaryModel(const xml_node* node) {
  BinaryModel model;
  checkNodeName(node, "BinaryModel");
  // The parser leaves entities as they stand, so the name has to be decoded here.
  model.setName(Xml::deXmlify(getSingleAttributeValue(node, "name")));

  const xml_node* child = node->first_node();
  model.setCalibrationParameters(loadFloatPair(child, "Calibration", "a", "b"));
  // Steps to the next sibling and stays null once the list has ended, so a truncated model fails
  // in the check that follows. Each call moves the shared cursor: with Costs left out, Examples
  // arrives at the Costs check and is refused by name. Calls must therefore stay in document
  // order, one per element.
  auto next = [&child] { return child = child != nullptr ? child->next_sibling() : nullptr; };
  model.setCosts(loadFloatPair(next(), "Costs", "positive", "negative"));
  const auto examples = loadIntPair(next(), "Examples", "positive", "negative");
  model.setPositiveNegative(examples.first, examples.second);
  const auto priors = loadFloatPair(next(), "Priors", "positive", "negative");
  model.setPriors(priors.first, priors.second);
  const auto original = loadFloatPair(next(), "OriginalCosts", "positive", "negative");
  model.setOriginalCosts(original.first, original.second);

  const xml_node* kernel = next();
  checkNodeName(kernel, "Kernel");
  model.setKernelType(kernelOfName(getSingleAttributeValue(kernel, "type")));
  // Parameters have no names of their own; their meaning rests on their position, so document
  // order is kept.
  forEachChild(kernel, "KernelParameter", "value", [&](const xml_node&, const char* value) {
    model.getKernelParameters().push_back(floatOf(value));
  });

  const xml_node* threshold = next();
  checkNodeName(threshold, "Threshold");
  model.setThreshold(floatOf(getSingleAttributeValue(threshold, "value")));

  // The last sibling to be fetched: whatever follows SupportVectors in the element is not looked
  // at.
  const xml_node* vectors = next();
  checkNodeName(vectors, "SupportVectors");
  forEachChild(vectors, "SupportVector", "alpha", [&](const xml_node& vector, const char* alpha) {
    model.getSupportVectors().emplace_back(floatOf(alpha), Xml::deXmlifyFv(vector.value()));
  });
  return model;
}

MultiModel MultiModelSerializer::deserializeMultiModel(const xml_node* node) {
  checkNodeName(node, "MultiModel");
  MultiModel model;
  // Stands for "no n attribute seen", so a written n of -1 is treated like a missing one.
  int count = -1;
  for (auto* attribute = node->first_attribute(); attribute != nullptr;
       attribute = attribute->next_attribute()) {
    if (std::string_view(attribute->name()) == "name") {
      model.setName(Xml::deXmlify(attribute->value()));
    } else if (std::string_view(attribute->name()) == "n") {
      count = Io::parseInt(attribute->value());
    } else {
      refuse();
    }
  }
  // The count is tested for presence alone; the number of classes comes from the child elements
  // below. An empty name is refused just as an absent one is.
  if (count == -1 || model.getName().empty()) refuse();
  for (const xml_node* child = node->first_node(); child != nullptr;
       child = child->next_sibling()) {
    // Document order becomes the class index, so children must not be sorted or skipped.
    model.getBinaryModels().push_back(deserializeBinaryModel(child));
  }
  return model;
}

std::string readModelText(std::istream& in, const char* refusal) {
  // The flag stays cleared on the caller's stream after the return. The buffer iterator below
  // takes whitespace as it comes, whatever the flag says.
  in.unsetf(std::ios::skipws);
  // Such as a file that did not open; reading through the buffer leaves the state alone.
  if (!in.good()) throw std::runtime_error(refusal);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

BinaryModel BinaryModelSerializer::deserialize(char* text) {
  return parseXmlInPlace(text, [](const xml_node* node) { return deserializeBinaryModel(node); });
}

BinaryModel BinaryModelSerializer::deserialize(std::istream& in) {
  // Parsing writes into this buffer and the nodes point into it, so it has to stay alive until the
  // model has been built.
  std::string text = readModelText(in, errors::kModelXml);
  return deserialize(text.data());
}

MultiModel MultiModelSerializer::deserialize(char* text) {
  return parseXmlInPlace(text, [](const xml_node* node) { return deserializeMultiModel(node); });
}

MultiModel MultiModelSerializer::deserialize(std::istream& in, bool withLength) {
  if (!withLength) {
    std::string text = readModelText(in, errors::kModelXml);
    return deserialize(text.data());
  }
  int length = 0;
  // Text that is not a number is handled like a length below 1: an empty model comes back and no
  // exception is thrown.
  if (!(in >> length) || length < 1) return {};
  // Read as the bytes arrive: a damaged length must not size the buffer.
  constexpr std::size_t kChunkBytes = 1 << 16;
  std::string text;
  while (text.size() < static_cast<std::size_t>(length)) {
    // The minimum keeps the last chunk from running past the length into data that follows on the
    // stream. A length of 70000 is read as 65536 and then 4464 bytes.
    const std::size_t chunk = std::min(kChunkBytes, static_cast<std::size_t>(length) - text.size());
    const std::size_t start = text.size();
    text.resize(start + chunk);
    in.read(text.data() + start, static_cast<std::streamsize>(chunk));
    // A short count means that the stream ended early; the rest of the chunk would be the zero
    // bytes from resize.
    if (static_cast<std::size_t>(in.gcount()) != chunk) refuse();
  }
  return deserialize(text.data());
}

}  // namespace tavex::vel::classification::svm

// Writes and reads the image classifier's model.

#include "vel/image_classification/model_serializer.h"

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "jnx/utilities/io.h"
#include "jnx/utilities/xml.h"
#include "vel/classification/svm/model_serializers.h"
#include "vel/classification/svm/xml_parsing.h"
#include "vel/document/storage/table_rows.h"

namespace tavex::jnx::image_classification::native {
namespace {

using utilities::Io;
using utilities::Xml;
using vel::classification::svm::MultiModelSerializer;

constexpr char kModelXml[] = "XML for model wrong";
constexpr char kUnreadable[] = "SVM: XML for multi model wrong";

// Saving and loading share this one layout, so they agree on the columns. The SQL has no ?2, and
// rowOf sets its middle member to 0.
const vel::document::TableLayout& modelLayout() {
  static const vel::document::TableLayout layout{"id integer, model text", "model", "id = ?1",
                                                 "?1, ?3"};
  return layout;
}

vel::document::Row rowOf(std::size_t id, std::string_view text = "") {
  // Stored as a 32-bit integer, as existing tables hold it.
  const auto stored = static_cast<std::int64_t>(static_cast<std::int32_t>(id));
  // The row only refers to the text, which must outlive it.
  return {static_cast<std::uint64_t>(stored), 0, text};
}

}  // namespace

const vel::document::NodeTexts kClassifierNodeTexts{"", "", "", "\"", "", kModelXml};

void checkNodeName(const xml_node* node, const char* name) {
  vel::document::checkNodeName(node, name, kClassifierNodeTexts);
}

const char* getSingleAttributeValue(const xml_node* node, const char* name) {
  return vel::document::getSingleAttributeValue(node, name, kClassifierNodeTexts);
}

// The children are taken by position, so their order is part of the format: size, name map, then
// the multi-class model.
Model deserializeModel(const xml_node* node) {
  checkNodeName(node, "Model");
  getSingleAttributeValue(node, "name");
  // Only the node's name is checked. The number of classes comes from the entries read below, not
  // from the size stated here.
  const xml_node* size = node->first_node();
  checkNodeName(size, "nameCategoryMapSize");
  const xml_node* map = size->next_sibling();
  checkNodeName(map, "NameCategoryMap");

  Model model;
  for (const xml_node* entry = map->first_node(); entry != nullptr; entry = entry->next_sibling()) {
    checkNodeName(entry, "Map");
    const char* key = nullptr;
    const char* value = nullptr;
    // Key and Value may come in either order, and a further attribute is refused.
    for (auto* attribute = entry->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute()) {
      const std::string_view name = attribute->name();
      if (name == "Key") {
        key = attribute->value();
      } else if (name == "Value") {
        value = attribute->value();
      } else {
        throw std::runtime_error(kModelXml);
      }
    }
    // A class without its name or its id could not be reported.
    if (key == nullptr || value == nullptr) throw std::runtime_error(kModelXml);
    model.mapClass(Xml::deXmlifyW(key), static_cast<std::size_t>(Io::parseInt(value)));
  }
  model.setModel(MultiModelSerializer::deserializeMultiModel(map->next_sibling()));
  return model;
}

// Saved examples are not written, so they are lost in a round trip.
void ModelSerializer::serialize(const Model& model, std::ostream& out) {
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out << "<Model name=\"";
  Xml::xmlify(std::string("model"), out);
  out << "\">\n";
  out << "<nameCategoryMapSize value=\"" << model.getNumberOfClasses() << "\"/>\n";
  out << "<NameCategoryMap>\n";
  // Entries come from the same map as the count above, so the two agree.
  for (const auto& [name, id] : model.getNameToId()) {
    out << "<Map Key=\"";
    // A class name may hold quotes or ampersands, which would break the attribute;
    // deserializeModel reverses the escaping.
    Xml::xmlify(name, out);
    out << "\" Value=\"" << id << "\"/>\n";
  }
  out << "</NameCategoryMap>\n";
  MultiModelSerializer::serializeMultiModel(model.getModel(), out);
  out << "</Model>\n";
  out.flush();
}

Model ModelSerializer::deserialize(std::istream& in) {
  // Held in a local so that the text stays alive until the model has been built from it.
  std::string text = vel::classification::svm::readModelText(in, kUnreadable);
  return deserialize(text.data());
}

// Both other overloads end here, so streams and table rows are read by the same rules. The pointer
// is not const because the parser works in the caller's own buffer.
Model ModelSerializer::deserialize(char* text) {
  return vel::classification::svm::parseXmlInPlace(
      text, [](const xml_node* node) { return deserializeModel(node); });
}

void ModelSerializer::serialize(const Model& model, sqlite::native::SQLiteWrapper& db,
                                const std::string& table, std::size_t id) {
  // The whole text is built before the table is touched, so an exception while writing it leaves
  // the stored row alone.
  std::ostringstream text;
  serialize(model, text);
  // The temporary string from text.str() lives until the end of this statement, which covers the
  // call. A row kept in a variable would refer to freed text.
  vel::document::TableRows(db, "Model store")
      .replaceRow(table, modelLayout(), rowOf(id, text.str()));
}

Model ModelSerializer::deserialize(sqlite::native::SQLiteWrapper& db, const std::string& table,
                                   std::size_t id) {
  // The row carries no text here, as the lookup condition uses the id alone.
  auto text = vel::document::TableRows(db, "Model store").loadData(table, modelLayout(), rowOf(id));
  if (!text) {
    throw std::runtime_error("Model store: no model with id " + std::to_string(id) + " in table " +
                             table);
  }
  return deserialize(text->data());
}

}  // namespace tavex::jnx::image_classification::native

// The image classifier's model as XML that embeds the multi-class model's element, on a stream
// or as the text of one row of an SQLite table (columns id and model).
//
//   <Model name="model">, <nameCategoryMapSize value="C"/>, <NameCategoryMap> with one
//   <Map Key="name" Value="id"/> per class in name order, then the <MultiModel> element.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/document/storage/xml_nodes.h"
#include "vel/image_classification/model.h"

namespace tavex::jnx::image_classification::native {

using xml_node = vel::document::XmlNode;

// The texts of this format: "Expected node 'Model', but got \"Models'" and the like, and "XML for
// model wrong".
extern const vel::document::NodeTexts kClassifierNodeTexts;

void checkNodeName(const xml_node* node, const char* name);
const char* getSingleAttributeValue(const xml_node* node, const char* name);
// Reads a "Model" element; the model has no saved examples.
Model deserializeModel(const xml_node* node);

class ModelSerializer {
 public:
  void serialize(const Model& model, std::ostream& out);
  // Throws "SVM: XML for multi model wrong" for a stream that is not good.
  Model deserialize(std::istream& in);
  Model deserialize(char* text);

  // Replaces the row of `id`; throws "Model store: " and SQLite's message, keeping the old row.
  void serialize(const Model& model, sqlite::native::SQLiteWrapper& db, const std::string& table,
                 std::size_t id);
  // Throws "Model store: no model with id <id> in table <table>" without that row.
  Model deserialize(sqlite::native::SQLiteWrapper& db, const std::string& table, std::size_t id);
};

}  // namespace tavex::jnx::image_classification::native

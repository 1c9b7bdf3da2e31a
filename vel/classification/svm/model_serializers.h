// Two-class and multi-class models as XML: on a stream of their own, embedded in another
// document, behind a length prefix, or as the text of one row of an SQLite table.
//
// One element or end tag a line, numbers in the stream's default format (6 significant digits),
// the values of support vectors in letters that keep every bit. Readers throw std::runtime_error:
// [01017] to [01019] for a missing or wrong node, [01020] for wrong attributes or an unreadable
// stream, the parser's message for malformed text.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>

#include "jnx/sqlite/sqlite_wrapper.h"
#include "vel/classification/svm/multi_model.h"
#include "vel/document/storage/xml_nodes.h"

namespace tavex::vel::classification::svm {

using xml_node = document::XmlNode;
using SQLiteWrapper = jnx::sqlite::native::SQLiteWrapper;

// The library's refusals of nodes: [01017], [01018], [01019] and [01020].
extern const document::NodeTexts kModelNodeTexts;

void saveFloatPair(const char* element, const char* first, const char* second,
                   const std::pair<float, float>& pair, std::ostream& out);
void saveIntPair(const char* element, const char* first, const char* second,
                 const std::pair<int, int>& pair, std::ostream& out);
void serializeBinaryModel(const BinaryModel& model, std::ostream& out);

// The node must be an element `element` whose attributes are among the two; [01020] otherwise.
std::pair<float, float> loadFloatPair(const xml_node* node, const char* element, const char* first,
                                      const char* second);
std::pair<int, int> loadIntPair(const xml_node* node, const char* element, const char* first,
                                const char* second);
void checkNodeName(const xml_node* node, const char* name);
const char* getSingleAttributeValue(const xml_node* node, const char* name);
BinaryModel deserializeBinaryModel(const xml_node* node);

class BinaryModelSerializer {
 public:
  // With the XML declaration.
  static void serialize(const BinaryModel& model, std::ostream& out);
  // The rest of the stream.
  static BinaryModel deserialize(std::istream& in);
  // Parses in place.
  static BinaryModel deserialize(char* text);

  // Replaces the row of `id`, creating the table if need be; throws "Model store: " and
  // SQLite's message, leaving the table as it was.
  static void serialize(const BinaryModel& model, SQLiteWrapper& db, const std::string& table,
                        int id);
  // Throws "Model store: no model with id <id> in table <table>" without that row.
  static BinaryModel deserialize(SQLiteWrapper& db, const std::string& table, int id);
};

class MultiModelSerializer {
 public:
  // The element alone, for embedding.
  static void serializeMultiModel(const MultiModel& model, std::ostream& out);
  static void serializeToStream(const MultiModel& model, std::ostream& out);
  // With `withLength`, the document's length in bytes and a line feed come first.
  static void serialize(const MultiModel& model, std::ostream& out, bool withLength);

  // A prefixed length below 1 gives an empty model; a stream that ends before the length
  // throws [01020].
  static MultiModel deserialize(std::istream& in, bool withLength);
  static MultiModel deserialize(char* text);
  static MultiModel deserializeMultiModel(const xml_node* node);

  static void serialize(const MultiModel& model, SQLiteWrapper& db, const std::string& table,
                        int id);
  static MultiModel deserialize(SQLiteWrapper& db, const std::string& table, int id);
};

// The whole remaining stream, or [01020] when it is not good. Shared with the readers of
// documents that embed a model.
std::string readModelText(std::istream& in, const char* refusal);

}  // namespace tavex::vel::classification::svm

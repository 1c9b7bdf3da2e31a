// The dictionary forms of the document model that the page reads: a document type with its
// field types and its two profiles, and the field-type input that builds a field type. Values
// that are absent leave their keys out; none is ever sent as null.
#pragma once

#include <string_view>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/documents.h"

namespace webshell::bridge {

// "STRING", "INT", "FLOAT", "BOOL", "DATE", "EMAIL", "URL": names match exactly; an unknown
// name is "STRING" (0), and a value outside the table answers "STRING".
int fieldDataTypeFromName(std::string_view name);
std::string fieldDataTypeName(int dataType);

// A field type of the input dictionary. Every property is set: null and absent give nothing,
// false and 0, but for "forceMatch", which null sets true.
std::shared_ptr<kit::tvxQAHFieldType> readFieldType(const host::Dictionary& input);

host::Dictionary getPropertiesOfFieldType(const kit::tvxQAHFieldType& fieldType);
host::Array getFieldTypeArray(const kit::FieldTypes& fieldTypes);
host::Dictionary getPropertiesOfDocumentType(const kit::tvxQAHDocumentType& documentType);

}  // namespace webshell::bridge

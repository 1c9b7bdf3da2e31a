#include "webshellplugin/bridge/documents/document_type_forms.h"

#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

constexpr std::string_view kDataTypeNames[] = {"STRING", "INT",   "FLOAT", "BOOL",
                                               "DATE",   "EMAIL", "URL"};

using kit::tvxQAHFieldType;

struct ObjectKey {
  std::string_view key;
  std::optional<host::Value> tvxQAHFieldType::*member;
};

// In the order the input is read and the dictionary is written.
constexpr ObjectKey kObjectKeys[] = {
    {"name", &tvxQAHFieldType::name},
    {"displayName", &tvxQAHFieldType::displayName},
    {"label", &tvxQAHFieldType::label},
    {"options", &tvxQAHFieldType::options},
    {"min", &tvxQAHFieldType::min},
    {"max", &tvxQAHFieldType::max},
    {"defaultValue", &tvxQAHFieldType::defaultValue},
    {"customTag", &tvxQAHFieldType::customTag},
};

struct FlagKey {
  std::string_view key;
  bool tvxQAHFieldType::*member;
  bool whenNull;
};

constexpr FlagKey kFlagKeys[] = {
    {"required", &tvxQAHFieldType::required, false},
    {"hidden", &tvxQAHFieldType::hidden, false},
    {"readOnly", &tvxQAHFieldType::readOnly, false},
    {"forceMatch", &tvxQAHFieldType::forceMatch, true},
};

const host::Value* entryOf(const host::Dictionary& dictionary, std::string_view key) {
  const auto entry = dictionary.find(key);
  return entry == dictionary.end() ? nullptr : &entry->second;
}

std::string_view orientationName(int orientation) {
  return orientation == 0 ? "ALIGNLONG" : orientation == 1 ? "ALIGNSHORT" : "";
}

std::string_view sourceServerName(int server) {
  return server == 1 ? "SERVER_WBN" : server == 2 ? "SERVER_VRL" : "SERVER_NONE";
}

std::string_view bitDepthName(int depth) {
  switch (depth) {
    case kit::kBitonalDepth:
      return "BITONAL";
    case kit::kGrayscaleDepth:
      return "GRAYSCALE";
    case kit::kColorDepth:
      return "COLOR";
    default:
      return "INVALID_COLOR";
  }
}

host::Dictionary perfectionProfileDictionary(const kit::tvxQAFImagePerfectionProfile* profile) {
  host::Dictionary dictionary;
  if (!profile) return dictionary;
  if (profile->name) dictionary.emplace("name", *profile->name);
  if (profile->ipOperations) dictionary.emplace("ipOperations", *profile->ipOperations);
  if (profile->ipOperationsFilePath) {
    dictionary.emplace("ipOperationsFilePath", *profile->ipOperationsFilePath);
  }
  return dictionary;
}

// A type without a basic profile is described from a profile of zeros.
host::Dictionary basicProfileDictionary(const kit::tvxQAFBasicSettingsProfile* given) {
  static const kit::tvxQAFBasicSettingsProfile zeros;
  const kit::tvxQAFBasicSettingsProfile& profile = given ? *given : zeros;
  return {
      {"outputDPI", profile.outputDPI},
      {"inputDocLongEdge", profile.inputDocLongEdge},
      {"inputDocShortEdge", profile.inputDocShortEdge},
      {"doDeskew", profile.doDeskew},
      {"rotateType", tvxHelperMethods::getQAFRotationOptions(profile.doRotate)},
      {"cropType", tvxHelperMethods::getQAFCroppingOptions(profile.doCrop)},
      {"BoundingTetragon", cornerDictionary(profile.croppingTetragon, CornerNumbers::Single)},
      {"outputBitDepth", bitDepthName(profile.outputBitDepth)},
  };
}

}  // namespace

int fieldDataTypeFromName(std::string_view name) {
  for (std::size_t i = 1; i < std::size(kDataTypeNames); ++i) {
    if (kDataTypeNames[i] == name) return static_cast<int>(i);
  }
  return kit::STRING;
}

std::string fieldDataTypeName(int dataType) {
  const bool known = dataType >= 1 && dataType < static_cast<int>(std::size(kDataTypeNames));
  return std::string(kDataTypeNames[known ? dataType : 0]);
}

std::shared_ptr<kit::tvxQAHFieldType> readFieldType(const host::Dictionary& input) {
  auto fieldType = std::make_shared<kit::tvxQAHFieldType>();
  for (const ObjectKey& key : kObjectKeys) {
    const host::Value* entry = entryOf(input, key.key);
    if (entry && !entry->isNull()) (*fieldType).*key.member = *entry;
  }
  for (const FlagKey& key : kFlagKeys) {
    const host::Value* entry = entryOf(input, key.key);
    (*fieldType).*key.member = !entry            ? false
                               : entry->isNull() ? key.whenNull
                                                 : platform::boolValue(*entry);
  }
  const host::Value* dataType = entryOf(input, "dataType");
  const std::string* dataTypeName = dataType ? dataType->asString() : nullptr;
  fieldType->dataType = dataTypeName ? fieldDataTypeFromName(*dataTypeName) : kit::STRING;
  return fieldType;
}

host::Dictionary getPropertiesOfFieldType(const kit::tvxQAHFieldType& fieldType) {
  host::Dictionary dictionary;
  for (const ObjectKey& key : kObjectKeys) {
    if (const auto& value = fieldType.*key.member) dictionary.emplace(key.key, *value);
  }
  for (const FlagKey& key : kFlagKeys) dictionary.emplace(key.key, fieldType.*key.member);
  dictionary.emplace("dataType", fieldDataTypeName(fieldType.dataType));
  return dictionary;
}

host::Array getFieldTypeArray(const kit::FieldTypes& fieldTypes) {
  host::Array array;
  array.reserve(fieldTypes.size());
  for (const auto& fieldType : fieldTypes) {
    if (fieldType) array.emplace_back(getPropertiesOfFieldType(*fieldType));
  }
  return array;
}

host::Dictionary getPropertiesOfDocumentType(const kit::tvxQAHDocumentType& documentType) {
  host::Dictionary dictionary;
  if (documentType.typeName) dictionary.emplace("typeName", *documentType.typeName);
  if (documentType.displayName) dictionary.emplace("displayName", *documentType.displayName);
  if (documentType.version) dictionary.emplace("version", *documentType.version);
  dictionary.emplace("fieldTypes", getFieldTypeArray(documentType.fieldTypes));
  dictionary.emplace("docOrientation", orientationName(documentType.docOrientation));
  dictionary.emplace("docWidth", documentType.docWidth);
  dictionary.emplace("docHeight", documentType.docHeight);
  dictionary.emplace("ImagePerfectionProfile",
                     perfectionProfileDictionary(documentType.imagePerfectionProfile.get()));
  dictionary.emplace("BasicSettingsProfile",
                     basicProfileDictionary(documentType.basicSettingsProfile.get()));
  dictionary.emplace("sourceServer", sourceServerName(documentType.sourceServer));
  return dictionary;
}

}  // namespace webshell::bridge

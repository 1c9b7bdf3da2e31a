#include "webshellplugin/bridge/documents/documents.h"

#include <algorithm>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/documents/document_type_forms.h"
#include "webshellplugin/bridge/documents/document_types.h"
#include "webshellplugin/bridge/documents/pages.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGDocument> kMethods[] = {
    {"addPage", &tvxPGDocument::addPage},
    {"removePage", &tvxPGDocument::removePage},
    {"createDocumentWithDocumentType", &tvxPGDocument::createDocumentWithDocumentType},
    {"createDocumentWithDocumentTypeAndId", &tvxPGDocument::createDocumentWithDocumentTypeAndId},
    {"updateFields", &tvxPGDocument::updateFields},
    {"deleteDocuments", &tvxPGDocument::deleteDocuments},
    {"removeAllDocuments", &tvxPGDocument::removeAllDocuments},
    {"getDocumentIds", &tvxPGDocument::getDocumentIds},
    {"getProperties", &tvxPGDocument::getProperties},
};

constexpr std::string_view kTypeNameUnknown =
    "The document type name you have sent is not exist in our records.";
constexpr std::string_view kDocumentUnknown =
    "The document id you have sent is not exist in our records.";
constexpr std::string_view kDocumentOrPageUnknown =
    "The document id or page id is not exist in our records.";

const host::Value* entryOf(const host::Dictionary& dictionary, std::string_view key) {
  const auto entry = dictionary.find(key);
  return entry == dictionary.end() ? nullptr : &entry->second;
}

std::optional<host::Value> givenEntry(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* entry = presentEntry(dictionary, key);
  return entry ? std::optional<host::Value>(*entry) : std::nullopt;
}

host::Dictionary fieldDictionary(const kit::tvxQAHField& field) {
  host::Dictionary dictionary;
  if (auto tag = field.tag()) dictionary.emplace("tag", std::move(*tag));
  if (auto description = field.errorDescription())
    dictionary.emplace("errorDescription", std::move(*description));
  if (auto value = field.value()) dictionary.emplace("value", std::move(*value));
  dictionary.emplace("valid", field.valid());
  if (auto fieldType = field.fieldType())
    dictionary.emplace("fieldType", getPropertiesOfFieldType(*fieldType));
  return dictionary;
}

// The update entry's "fieldType"/"name", when there is one.
const host::Value* entryFieldName(const host::Value& entry) {
  const host::Dictionary* fieldType = dictionaryEntry(*entry.asDictionary(), "fieldType");
  return fieldType ? presentEntry(*fieldType, "name") : nullptr;
}

}  // namespace

bool tvxPGDocument::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGDocument>(*this, kMethods, method, command);
}

std::shared_ptr<kit::tvxQAHDocument> tvxPGDocument::getDocumentWithId(
    std::string_view documentID) const {
  return documents_.get(documentID);
}

std::string tvxPGDocument::getUUID() const { return services_.platform().uuids().make(); }

host::Dictionary tvxPGDocument::getPropertiesOfDocument(const kit::tvxQAHDocument& document) const {
  host::Dictionary dictionary;
  if (auto documentType = document.documentType())
    dictionary.emplace("documentType", getPropertiesOfDocumentType(*documentType));
  if (auto transactionID = document.transactionID())
    dictionary.emplace("transactionID", std::move(*transactionID));
  dictionary.emplace("documentID", document.documentID());
  host::Array fields;
  for (const auto& field : document.fields()) fields.emplace_back(fieldDictionary(*field));
  dictionary.emplace("fields", std::move(fields));
  const tvxPGPage& pageService = services_.pages();
  host::Array pages;
  for (const auto& page : document.pages())
    pages.emplace_back(pageService.getPropertiesOfPage(*page));
  dictionary.emplace("pages", std::move(pages));
  return dictionary;
}

void tvxPGDocument::createFromType(const host::Command& command, const std::string& typeName,
                                   std::optional<std::string> documentID) {
  std::shared_ptr<const kit::tvxQAHDocumentType> documentType =
      services_.documentTypes().getDocumentTypeWithTypeName(typeName);
  if (!documentType) return sendFailureText(delegate_, kTypeNameUnknown, command->callbackId);
  std::shared_ptr<kit::tvxQAHDocument> document =
      services_.environment().newDocument(std::move(documentType), std::move(documentID));
  host::Dictionary answer = getPropertiesOfDocument(*document);
  const std::string storedID = document->documentID();
  documents_.put(storedID, std::move(document));
  delegate_.success(std::move(answer), command->callbackId);
}

void tvxPGDocument::createDocumentWithDocumentType(const host::Command& command) {
  const std::string* typeName = firstString(*command);
  if (!typeName) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  createFromType(command, *typeName, std::nullopt);
}

// "documentID" null asks for a new UUID; absent leaves the ID to the kit.
void tvxPGDocument::createDocumentWithDocumentTypeAndId(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* typeName = argument ? stringEntry(*argument, "documentTypeName") : nullptr;
  if (!typeName) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::optional<std::string> documentID;
  if (const host::Value* given = entryOf(*argument, "documentID")) {
    if (given->isNull()) {
      documentID = getUUID();
    } else if (const std::string* text = given->asString()) {
      documentID = *text;
    } else {
      return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    }
  }
  createFromType(command, *typeName, std::move(documentID));
}

void tvxPGDocument::updateFields(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* documentID = presentEntry(*argument, "documentID");
  const host::Value* fields = presentEntry(*argument, "fields");
  if ((!documentID && !fields) || (documentID && !documentID->isString()))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::shared_ptr<kit::tvxQAHDocument> document =
      documentID ? getDocumentWithId(*documentID->asString()) : nullptr;
  if (!document) return sendFailureText(delegate_, kDocumentUnknown, command->callbackId);
  const std::vector<std::shared_ptr<kit::tvxQAHField>> documentFields = document->fields();
  const host::Array* entries = fields ? fields->asArray() : nullptr;
  const bool wellFormed =
      entries && entries->size() == documentFields.size() &&
      std::all_of(entries->begin(), entries->end(),
                  [](const host::Value& entry) { return entry.isDictionary(); });
  if (!wellFormed) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  // By name, not by position; several entries for one field all apply, the last one winning.
  for (const auto& field : documentFields) {
    const auto fieldType = field->fieldType();
    if (!fieldType || !fieldType->name) continue;
    for (const host::Value& entry : *entries) {
      const host::Value* name = entryFieldName(entry);
      if (!name || *name != *fieldType->name) continue;
      const host::Dictionary& update = *entry.asDictionary();
      const host::Value* valid = presentEntry(update, "valid");
      field->updateFieldProperties(givenEntry(update, "value"),
                                   valid && platform::boolValue(*valid),
                                   givenEntry(update, "errorDescription"));
    }
  }
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGDocument::addPage(const host::Command& command) { changePages(command, true); }
void tvxPGDocument::removePage(const host::Command& command) { changePages(command, false); }

void tvxPGDocument::changePages(const host::Command& command, bool add) {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* pageID = argument ? stringEntry(*argument, "pageID") : nullptr;
  const std::string* documentID = argument ? stringEntry(*argument, "documentID") : nullptr;
  if (!pageID || !documentID)
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::tvxQAHPage> page = services_.pages().getPageWithPageId(*pageID);
  const std::shared_ptr<kit::tvxQAHDocument> document = getDocumentWithId(*documentID);
  if (!page || !document)
    return sendFailureText(delegate_, kDocumentOrPageUnknown, command->callbackId);
  if (add) {
    document->addPage(std::move(page));
  } else {
    document->removePage(*pageID);
  }
  delegate_.success(getPropertiesOfDocument(*document), command->callbackId);
}

void tvxPGDocument::deleteDocuments(const host::Command& command) {
  const host::Array* documentIDs = firstArray(*command);
  const bool texts =
      documentIDs && std::all_of(documentIDs->begin(), documentIDs->end(),
                                 [](const host::Value& id) { return id.isString(); });
  if (!texts) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  for (const host::Value& documentID : *documentIDs) documents_.remove(*documentID.asString());
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGDocument::removeAllDocuments(const host::Command& command) {
  documents_.clear();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGDocument::getDocumentIds(const host::Command& command) {
  host::Array documentIDs;
  for (std::string& documentID : documents_.ids()) documentIDs.emplace_back(std::move(documentID));
  delegate_.success(std::move(documentIDs), command->callbackId);
}

void tvxPGDocument::getProperties(const host::Command& command) {
  const std::string* documentID = firstString(*command);
  if (!documentID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::shared_ptr<kit::tvxQAHDocument> document = getDocumentWithId(*documentID);
  if (!document) return sendFailureText(delegate_, kDocumentUnknown, command->callbackId);
  delegate_.success(getPropertiesOfDocument(*document), command->callbackId);
}

}  // namespace webshell::bridge

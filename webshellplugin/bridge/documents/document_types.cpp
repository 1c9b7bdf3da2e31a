#include "webshellplugin/bridge/documents/document_types.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/documents/document_type_forms.h"
#include "webshellplugin/bridge/services.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGDocumentType> kMethods[] = {
    {"createDocumentType", &tvxPGDocumentType::createDocumentType},
    {"deleteDocumentTypes", &tvxPGDocumentType::deleteDocumentTypes},
    {"removeAllDocumentTypes", &tvxPGDocumentType::removeAllDocumentTypes},
    {"getDocumentTypes", &tvxPGDocumentType::getDocumentTypes},
    {"getProperties", &tvxPGDocumentType::getProperties},
};

constexpr std::string_view kTypeNameUnknown =
    "The document type name you have sent is not exist in our records.";
constexpr std::uint32_t kNameNumbers = 10000;
// Draws before the search for a free number goes in order from the last draw.
constexpr int kNameDraws = 64;

std::string userCreatedName(std::uint32_t number, bool blank) {
  return std::string(blank ? "UserCreated_DocumentTypeObject_ "
                           : "UserCreated_DocumentTypeObject_") +
         std::to_string(number);
}

// Every element is a text.
bool allTexts(const host::Array& array) {
  for (const host::Value& element : array) {
    if (!element.isString()) return false;
  }
  return true;
}

}  // namespace

bool tvxPGDocumentType::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGDocumentType>(*this, kMethods, method, command);
}

void tvxPGDocumentType::addObjectToArray(std::shared_ptr<kit::tvxQAHDocumentType> documentType) {
  if (!documentType || !documentType->typeName) return;
  const std::string name = *documentType->typeName;
  documentTypes_.put(name, std::move(documentType));
}

std::shared_ptr<kit::tvxQAHDocumentType> tvxPGDocumentType::getDocumentTypeWithTypeName(
    std::string_view name) const {
  return documentTypes_.get(name);
}

// A drawn name that a stored type has would replace that type, so draw again; with every number
// taken the last draw replaces its type.
std::string tvxPGDocumentType::freeTypeName() {
  platform::RandomSource& random = services_.platform().random();
  std::uint32_t number = random.uniform(kNameNumbers);
  for (int draw = 1; draw < kNameDraws && documentTypes_.get(userCreatedName(number, false));
       ++draw) {
    number = random.uniform(kNameNumbers);
  }
  for (std::uint32_t step = 0; step < kNameNumbers; ++step) {
    const std::uint32_t candidate = (number + step) % kNameNumbers;
    if (!documentTypes_.get(userCreatedName(candidate, false)))
      return userCreatedName(candidate, false);
  }
  return userCreatedName(number, false);
}

void tvxPGDocumentType::createDocumentType(const host::Command& command) {
  const host::Array* inputs = firstArray(*command);
  if (!inputs) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  kit::FieldTypes fieldTypes;
  fieldTypes.reserve(inputs->size());
  for (const host::Value& input : *inputs) {
    const host::Dictionary* dictionary = input.asDictionary();
    if (!dictionary) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    fieldTypes.push_back(readFieldType(*dictionary));
  }
  std::shared_ptr<kit::tvxQAHDocumentType> documentType =
      services_.environment().newDocumentType(std::move(fieldTypes));
  documentType->typeName = freeTypeName();
  documentType->displayName =
      userCreatedName(services_.platform().random().uniform(kNameNumbers), true);
  host::Dictionary answer = getPropertiesOfDocumentType(*documentType);
  addObjectToArray(std::move(documentType));
  delegate_.success(std::move(answer), command->callbackId);
}

void tvxPGDocumentType::deleteDocumentTypes(const host::Command& command) {
  const host::Array* names = firstArray(*command);
  if (!names || !allTexts(*names))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  for (const host::Value& name : *names) documentTypes_.remove(*name.asString());
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGDocumentType::removeAllDocumentTypes(const host::Command& command) {
  documentTypes_.clear();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGDocumentType::getDocumentTypes(const host::Command& command) {
  host::Array names;
  for (std::string& name : documentTypes_.ids()) names.emplace_back(std::move(name));
  delegate_.success(std::move(names), command->callbackId);
}

void tvxPGDocumentType::getProperties(const host::Command& command) {
  const std::string* name = firstString(*command);
  if (!name) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::shared_ptr<kit::tvxQAHDocumentType> documentType = getDocumentTypeWithTypeName(*name);
  if (!documentType) return sendFailureText(delegate_, kTypeNameUnknown, command->callbackId);
  delegate_.success(getPropertiesOfDocumentType(*documentType), command->callbackId);
}

}  // namespace webshell::bridge

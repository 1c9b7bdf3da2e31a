#include "webshellplugin/bridge/servers/capture_server.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/documents/document_type_forms.h"
#include "webshellplugin/bridge/documents/document_types.h"
#include "webshellplugin/bridge/documents/documents.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGCaptureServer> kMethods[] = {
    {"createCaptureServer", &tvxPGCaptureServer::createCaptureServer},
    {"registerDevice", &tvxPGCaptureServer::registerDevice},
    {"login", &tvxPGCaptureServer::login},
    {"logout", &tvxPGCaptureServer::logout},
    {"loginAnonymously", &tvxPGCaptureServer::loginAnonymously},
    {"getDocumentType", &tvxPGCaptureServer::getDocumentType},
    {"submitDocument", &tvxPGCaptureServer::submitDocument},
    {"cancelSubmission", &tvxPGCaptureServer::cancelSubmission},
    {"startJobService", &tvxPGCaptureServer::startJobService},
    {"sendImageService", &tvxPGCaptureServer::sendImageService},
    {"setProperties", &tvxPGCaptureServer::setProperties},
    {"getProperties", &tvxPGCaptureServer::getProperties},
    {"cleanCaptureServer", &tvxPGCaptureServer::cleanCaptureServer},
    {"addProgressListener", &tvxPGCaptureServer::addProgressListener},
    {"removeProgressListener", &tvxPGCaptureServer::removeProgressListener},
};

constexpr std::string_view kNotCreated = "Capture server object was not created";
constexpr std::string_view kInvalidUrl = "Please provide a valid server url";
constexpr std::string_view kInvalidType = "Please provide a valid server type";
constexpr std::string_view kDocumentUnknown =
    "The document id you have sent is not exist in our records.";

struct ProfileKey {
  std::string_view key;
  std::optional<std::string> kit::tvxQAHUserProfile::*member;
};

constexpr ProfileKey kProfileKeys[] = {
    {"userName", &kit::tvxQAHUserProfile::username},
    {"password", &kit::tvxQAHUserProfile::password},
    {"Domain", &kit::tvxQAHUserProfile::domain},
    {"userEmailAddress", &kit::tvxQAHUserProfile::userEmailAddress},
};

std::string textOr(const host::Dictionary& dictionary, std::string_view key) {
  const std::string* text = stringEntry(dictionary, key);
  return text ? *text : std::string();
}

}  // namespace

bool tvxPGCaptureServer::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGCaptureServer>(*this, kMethods, method, command);
}

int tvxPGCaptureServer::getServerType(const std::string& name) {
  if (equalsIgnoringCase(name, "SERVER_WBN")) return kit::kCaptureServerWbn;
  if (equalsIgnoringCase(name, "SERVER_VRL")) return kit::kCaptureServerVrl;
  return 0;
}

std::shared_ptr<kit::tvxQAHUserProfile> tvxPGCaptureServer::formUserProfile(
    const host::Dictionary& dictionary) const {
  std::shared_ptr<kit::tvxQAHUserProfile> profile = services_.environment().newUserProfile();
  for (const ProfileKey& key : kProfileKeys) {
    if (const std::string* text = stringEntry(dictionary, key.key)) (*profile).*key.member = *text;
  }
  return profile;
}

std::shared_ptr<kit::TVXCaptureServer> tvxPGCaptureServer::client(const host::Command& command) {
  if (!serverObject_) sendFailureText(delegate_, kNotCreated, command->callbackId);
  return serverObject_;
}

bool tvxPGCaptureServer::answerFailure(int result, const std::optional<kit::ErrorObject>& error,
                                       const host::Command& command) {
  if (result == 0 && !error) return false;
  // A non-zero result without an error object fails with the dictionary of code 0.
  delegate_.failure(tvxError2Dictionary::getDictionaryFromErrorCode(
                        services_.environment().errors(), error ? error->code : 0),
                    command->callbackId);
  return true;
}

kit::TVXCaptureServer::ResultHandler tvxPGCaptureServer::codeZeroOnSuccess(
    const host::Command& command) {
  return visiting(services_.presence(), [self = shared_from_this(), command](
                                            int result, std::optional<kit::ErrorObject> error) {
    if (self->answerFailure(result, error, command)) return;
    sendCodeAnswer(self->delegate_, self->services_.environment().errors(), 0, command->callbackId);
  });
}

kit::TVXCaptureServer::LoginHandler tvxPGCaptureServer::arrayOnSuccess(
    const host::Command& command) {
  return visiting(services_.presence(),
                  [self = shared_from_this(), command](int result, host::Array answer,
                                                       std::optional<kit::ErrorObject> error) {
                    if (self->answerFailure(result, error, command)) return;
                    self->delegate_.success(std::move(answer), command->callbackId);
                  });
}

void tvxPGCaptureServer::createCaptureServer(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string url = textOr(*argument, "serverUrl");
  const int type = getServerType(textOr(*argument, "serverType"));
  if (url.empty()) return sendFailureText(delegate_, kInvalidUrl, command->callbackId);
  if (type == 0) return sendFailureText(delegate_, kInvalidType, command->callbackId);
  serverObject_ = services_.environment().newCaptureServer(type, url);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGCaptureServer::registerDevice(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  server->registerDevice(visiting(
      services_.presence(),
      [self = shared_from_this(), command](int result, std::optional<kit::ErrorObject> error) {
        if (self->answerFailure(result, error, command)) return;
        self->delegate_.success(0, command->callbackId);
      }));
}

void tvxPGCaptureServer::login(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  server->login(formUserProfile(*argument), arrayOnSuccess(command));
}

void tvxPGCaptureServer::loginAnonymously(const host::Command& command) {
  if (const auto server = client(command)) server->loginAnonymously(arrayOnSuccess(command));
}

void tvxPGCaptureServer::logout(const host::Command& command) {
  if (const auto server = client(command)) server->logout(codeZeroOnSuccess(command));
}

void tvxPGCaptureServer::getDocumentType(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  const host::Value* argument = firstArgument(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  server->getDocumentType(
      *argument,
      visiting(services_.presence(),
               [self = shared_from_this(), command](
                   int result, std::shared_ptr<kit::tvxQAHDocumentType> documentType,
                   std::optional<kit::ErrorObject> error) {
                 if (self->answerFailure(result, error, command)) return;
                 if (!documentType) {
                   return self->delegate_.failure(tvxError2Dictionary::getDictionaryFromErrorCode(
                                                      self->services_.environment().errors(), 0),
                                                  command->callbackId);
                 }
                 host::Dictionary answer = getPropertiesOfDocumentType(*documentType);
                 self->services_.documentTypes().addObjectToArray(std::move(documentType));
                 self->delegate_.success(std::move(answer), command->callbackId);
               }));
}

void tvxPGCaptureServer::submitDocument(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  const std::string* documentID = firstString(*command);
  if (!documentID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::tvxQAHDocument> document =
      services_.documents().getDocumentWithId(*documentID);
  if (!document) return sendFailureText(delegate_, kDocumentUnknown, command->callbackId);
  server->submitDocument(
      std::move(document), codeZeroOnSuccess(command),
      visiting(services_.presence(), [self = shared_from_this()](int percent, std::string jobID,
                                                                 std::optional<kit::ErrorObject>) {
        const std::optional<std::string> listener = self->progressCallbackId_.get();
        if (!listener) return;
        self->delegate_.success(
            eventRaised({{"submissionJobID", std::move(jobID)}, {"ProgressPercent", percent}}),
            listener);
      }));
}

void tvxPGCaptureServer::cancelSubmission(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  const host::Value* argument = firstArgument(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  sendCodeAnswer(delegate_, services_.environment().errors(), server->cancelSubmission(*argument),
                 command->callbackId);
}

void tvxPGCaptureServer::startJobService(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  server->startJobService(
      visiting(services_.presence(),
               [self = shared_from_this(), command](std::optional<std::string> jobID, int result,
                                                    std::optional<kit::ErrorObject> error) {
                 if (self->answerFailure(result, error, command)) return;
                 self->delegate_.success(jobID ? host::Value(std::move(*jobID)) : host::Value(),
                                         command->callbackId);
               }));
}

void tvxPGCaptureServer::sendImageService(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* index = presentEntry(*argument, "imageIndex");
  const host::Value* last = presentEntry(*argument, "isLastImage");
  std::shared_ptr<kit::tvxQAFImage> image =
      services_.imageArray().getImageObjectWithID(textOr(*argument, "imageID"));
  std::shared_ptr<kit::tvxQAHDocument> document =
      services_.documents().getDocumentWithId(textOr(*argument, "documentID"));
  if (!image || !document) return sendFailureText(delegate_, kDocumentUnknown, command->callbackId);
  server->sendImageService(std::move(document), std::move(image),
                           textOr(*argument, "submissionJobID"),
                           index ? platform::intValue(*index) : 0,
                           last && platform::boolValue(*last), codeZeroOnSuccess(command));
}

void tvxPGCaptureServer::setProperties(const host::Command& command) {
  const auto server = client(command);
  if (!server) return;
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* timeout = presentEntry(*argument, "serverTimeout");
  server->setServerTimeout(timeout ? platform::intValue(*timeout) : 0);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGCaptureServer::getProperties(const host::Command& command) {
  if (const auto server = client(command)) {
    delegate_.success(host::Dictionary{{"serverTimeout", server->serverTimeout()}},
                      command->callbackId);
  }
}

void tvxPGCaptureServer::cleanCaptureServer(const host::Command& command) {
  serverObject_.reset();
  progressCallbackId_.clear();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGCaptureServer::addProgressListener(const host::Command& command) {
  if (command->callbackId) {
    progressCallbackId_.set(*command->callbackId);
  } else {
    progressCallbackId_.clear();
  }
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGCaptureServer::removeProgressListener(const host::Command& command) {
  progressCallbackId_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

}  // namespace webshell::bridge

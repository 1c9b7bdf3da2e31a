#include "webshellplugin/bridge/servers/server_extractor.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/servers/error_code_dictionary.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGServerExtractor> kMethods[] = {
    {"createServerExtractor", &tvxPGServerExtractor::createServerExtractor},
    {"login", &tvxPGServerExtractor::login},
    {"extractData", &tvxPGServerExtractor::extractData},
    {"cancel", &tvxPGServerExtractor::cancel},
    {"setOptions", &tvxPGServerExtractor::setOptions},
    {"getOptions", &tvxPGServerExtractor::getOptions},
    {"cleanServerExtractor", &tvxPGServerExtractor::cleanServerExtractor},
};

constexpr std::string_view kNotCreated = "Server extractor object was not created";
constexpr std::string_view kLoginOnlyVrl = "Login is only for VRL server";
constexpr std::string_view kInvalidUrl = "Please provide a valid server url";
constexpr std::string_view kInvalidType = "Please provide a valid server type";
constexpr std::string_view kInvalidCredentials = "Please provide a valid credentials";
constexpr std::string_view kInvalidImageIds = "Please provide a valid image id";
constexpr int kDefaultTimeoutSeconds = 20;
constexpr int kHttpOk = 200;

std::string textOr(const host::Dictionary& dictionary, std::string_view key) {
  const std::string* text = stringEntry(dictionary, key);
  return text ? *text : std::string();
}

std::string describe(const std::optional<kit::ErrorObject>& error) {
  return error ? "Error code " + std::to_string(error->code) + ": " + error->localizedDescription
               : "(null)";
}

std::string describe(const std::optional<kit::UrlResponse>& response) {
  return response ? "<response status " + std::to_string(response->statusCode) + ">" : "(null)";
}

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

tvxPGServerExtractor::tvxPGServerExtractor(Services& services)
    : services_(services), presence_(services.presence()) {}

bool tvxPGServerExtractor::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGServerExtractor>(*this, kMethods, method, command);
}

bool tvxPGServerExtractor::lacksExtractor(const host::Command& command) {
  if (serverExtractor_) return false;
  sendFailureText(delegate_, kNotCreated, command->callbackId);
  return true;
}

void tvxPGServerExtractor::createServerExtractor(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string url = textOr(*argument, "serverUrl");
  const std::string type = upperCase(textOr(*argument, "serverType"));
  if (url.empty()) return sendFailureText(delegate_, kInvalidUrl, command->callbackId);
  if (type != "SERVER_XELT" && type != "SERVER_VRL")
    return sendFailureText(delegate_, kInvalidType, command->callbackId);
  kit::Environment& kit = services_.environment();
  std::shared_ptr<kit::TVXServerConnection> connection;
  if (type == "SERVER_XELT") {
    xeltServerConnection_ = kit.newXELTServerConnection(url);
    vrlServerConnection_.reset();
    connection = xeltServerConnection_;
  } else {
    vrlServerConnection_ = kit.newVRLServerConnection(url);
    xeltServerConnection_.reset();
    connection = vrlServerConnection_;
  }
  serverExtractor_ = kit.newServerExtractor(std::move(connection));
  sendCodeAnswer(delegate_, kit.errors(), 0, command->callbackId);
}

void tvxPGServerExtractor::login(const host::Command& command) {
  if (lacksExtractor(command)) return;
  if (!vrlServerConnection_) return sendFailureText(delegate_, kLoginOnlyVrl, command->callbackId);
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  if (textOr(*argument, "username").empty() || textOr(*argument, "password").empty())
    return sendFailureText(delegate_, kInvalidCredentials, command->callbackId);
  vrlServerConnection_->login(
      *argument, visiting(services_.presence(), [self = shared_from_this(), command](
                                                    std::optional<std::string> result,
                                                    std::optional<kit::UrlResponse> response,
                                                    std::optional<kit::ErrorObject> error) {
        if (error) return self->delegate_.failure(getErrorDictionary(*error), command->callbackId);
        if (response && response->statusCode == kHttpOk) {
          return self->delegate_.success(result ? host::Value(std::move(*result)) : host::Value(),
                                         command->callbackId);
        }
        self->delegate_.failure(httpStatusDictionary(response), command->callbackId);
      }));
}

void tvxPGServerExtractor::extractData(const host::Command& command) {
  if (lacksExtractor(command)) return;
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* imageIDs = presentEntry(*argument, "imageIDs");
  if (!imageIDs || !imageIDs->isArray())
    return sendFailureText(delegate_, kInvalidImageIds, command->callbackId);
  auto parameters = std::make_shared<kit::TVXServerExtractionParameters>();
  const tvxImageArray& store = services_.imageArray();
  for (const host::Value& imageID : *imageIDs->asArray()) {
    if (!imageID.isString()) continue;
    if (auto image = store.getImageObjectWithID(*imageID.asString()))
      parameters->images.push_back(std::move(image));
  }
  // Nothing to send starts nothing and answers nothing.
  if (parameters->images.empty()) return;
  if (const host::Value* params = presentEntry(*argument, "params"))
    parameters->parameters = *params;
  if (command->callbackId) {
    extractorCallbackId_.set(*command->callbackId);
  } else {
    extractorCallbackId_.clear();
  }
  serverExtractor_->setDelegate(weak_from_this());
  serverExtractor_->extract(std::move(parameters));
}

void tvxPGServerExtractor::cancel(const host::Command& command) {
  if (lacksExtractor(command)) return;
  serverExtractor_->cancelExtraction();
}

void tvxPGServerExtractor::setOptions(const host::Command& command) {
  if (lacksExtractor(command)) return;
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* timeout = presentEntry(*argument, "serverTimeout");
  const int seconds = timeout ? platform::intValue(*timeout) : kDefaultTimeoutSeconds;
  if (xeltServerConnection_) {
    xeltServerConnection_->setRequestTimeout(seconds);
  } else if (vrlServerConnection_) {
    vrlServerConnection_->setRequestTimeout(seconds);
  }
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGServerExtractor::getOptions(const host::Command& command) {
  if (lacksExtractor(command)) return;
  serverExtractor_->setDelegate(weak_from_this());
  double seconds = 0;
  if (vrlServerConnection_) {
    seconds = vrlServerConnection_->requestTimeout();
  } else if (xeltServerConnection_) {
    seconds = xeltServerConnection_->requestTimeout();
  }
  delegate_.success(host::Dictionary{{"serverTimeout", platform::saturatingInt32(seconds)}},
                    command->callbackId);
}

// Sends no cancel to a running extraction; its report then reaches no callback.
void tvxPGServerExtractor::cleanServerExtractor(const host::Command& command) {
  extractorCallbackId_.clear();
  serverExtractor_.reset();
  vrlServerConnection_.reset();
  xeltServerConnection_.reset();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGServerExtractor::extractionSucceded(std::vector<std::uint8_t> data,
                                              std::optional<kit::UrlResponse>) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  std::string text = utf8Text(data);
  services_.logging().logLazily([&] { return "Extracted results are " + text; });
  if (std::optional<std::string> callbackId = extractorCallbackId_.get())
    delegate_.success(std::move(text), callbackId);
}

void tvxPGServerExtractor::extractionFailed(std::optional<kit::ErrorObject> error,
                                            std::optional<kit::UrlResponse> response,
                                            std::optional<std::vector<std::uint8_t>> errorData) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  services_.logging().logLazily([&] {
    return "Extraction error is " + describe(error) + " and respones is " + describe(response);
  });
  const std::optional<std::string> callbackId = extractorCallbackId_.get();
  if (!callbackId) return;
  if (errorData) return delegate_.failure(errorDataDictionary(response, *errorData), callbackId);
  if (error) return delegate_.failure(getErrorDictionary(*error), callbackId);
  delegate_.failure(httpStatusDictionary(response), callbackId);
}

}  // namespace webshell::bridge

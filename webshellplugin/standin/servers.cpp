#include "webshellplugin/standin/servers.h"

#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/kit_scripts.h"

namespace webshell::standin {

host::Value textValue(const kit::Text& text) { return text ? host::Value(*text) : host::Value(); }

namespace {

host::Array imageIDs(const std::vector<std::shared_ptr<kit::tvxQAFImage>>& images) {
  host::Array ids;
  for (const auto& image : images) ids.emplace_back(image ? image->getImageID() : "");
  return ids;
}

// What a submitted document holds: its ID, its fields' names, and per page its ID and images.
host::Value describeDocument(const kit::tvxQAHDocument* document) {
  if (!document) return {};
  host::Array fields, pages;
  for (const auto& field : document->fields()) {
    const auto fieldType = field->fieldType();
    fields.push_back(fieldType && fieldType->name ? *fieldType->name : host::Value());
  }
  for (const auto& page : document->pages()) {
    pages.emplace_back(
        host::Dictionary{{"pageID", page->pageID()}, {"images", imageIDs(page->images())}});
  }
  return host::Dictionary{
      {"documentID", document->documentID()}, {"fields", fields}, {"pages", pages}};
}

}  // namespace

void VrlConnection::login(const host::Dictionary& credentials, LoginHandler handler) {
  scripts_.calls.record("vrl.login", {url_, credentials});
  LoginOutcome outcome =
      scripts_.vrlLogin.next().value_or(LoginOutcome{std::nullopt, 0, notAvailable()});
  scripts_.thread.post([handler = std::move(handler), outcome = std::move(outcome)] {
    handler(outcome.result, kit::UrlResponse{outcome.status}, outcome.error);
  });
}

void ServerExtractor::setDelegate(std::weak_ptr<kit::TVXServerExtractorDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void ServerExtractor::extract(
    std::shared_ptr<const kit::TVXServerExtractionParameters> parameters) {
  scripts_.calls.record("serverExtractor.extract",
                        {imageIDs(parameters->images),
                         parameters->parameters ? *parameters->parameters : host::Value()});
  ServerExtractionOutcome outcome = scripts_.serverExtraction.next().value_or(
      ServerExtractionOutcome{false, {}, 0, notAvailable(), false});
  std::weak_ptr<kit::TVXServerExtractorDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
  }
  scripts_.thread.post([delegate, outcome = std::move(outcome)]() mutable {
    const auto listener = delegate.lock();
    if (!listener) return;
    const kit::UrlResponse response{outcome.status};
    if (outcome.succeeded) return listener->extractionSucceded(std::move(outcome.data), response);
    std::optional<std::vector<std::uint8_t>> errorData;
    if (outcome.errorData) errorData = std::move(outcome.data);
    listener->extractionFailed(outcome.error, response, std::move(errorData));
  });
}

void ServerExtractor::cancelExtraction() { scripts_.calls.record("serverExtractor.cancel", {}); }

CaptureServer::CaptureServer(Scripts& scripts, int serverType, std::string url)
    : scripts_(scripts) {
  scripts_.calls.record("captureServer.init", {serverType, std::move(url)});
}

void CaptureServer::answer(std::string operation, host::Array values,
                           std::function<void(CaptureServerOutcome)> deliver) {
  scripts_.calls.record(std::move(operation), std::move(values));
  CaptureServerOutcome outcome =
      scripts_.captureServer.next().value_or(CaptureServerOutcome{-1, notAvailable()});
  scripts_.thread.post([deliver = std::move(deliver), outcome = std::move(outcome)]() mutable {
    deliver(std::move(outcome));
  });
}

void CaptureServer::registerDevice(ResultHandler handler) {
  answer("captureServer.registerDevice", {},
         [handler](CaptureServerOutcome outcome) { handler(outcome.result, outcome.error); });
}

void CaptureServer::login(std::shared_ptr<const kit::tvxQAHUserProfile> profile,
                          LoginHandler handler) {
  answer("captureServer.login",
         {textValue(profile->username), textValue(profile->password), textValue(profile->domain),
          textValue(profile->userEmailAddress)},
         [handler](CaptureServerOutcome outcome) {
           handler(outcome.result, std::move(outcome.answer), outcome.error);
         });
}

void CaptureServer::loginAnonymously(LoginHandler handler) {
  answer("captureServer.loginAnonymously", {}, [handler](CaptureServerOutcome outcome) {
    handler(outcome.result, std::move(outcome.answer), outcome.error);
  });
}

void CaptureServer::logout(ResultHandler handler) {
  answer("captureServer.logout", {},
         [handler](CaptureServerOutcome outcome) { handler(outcome.result, outcome.error); });
}

void CaptureServer::getDocumentType(const host::Value& documentType, DocumentTypeHandler handler) {
  answer("captureServer.getDocumentType", {documentType}, [handler](CaptureServerOutcome outcome) {
    handler(outcome.result, std::move(outcome.documentType), outcome.error);
  });
}

void CaptureServer::submitDocument(std::shared_ptr<kit::tvxQAHDocument> document,
                                   ResultHandler completion, ProgressHandler progress) {
  answer("captureServer.submitDocument", {describeDocument(document.get())},
         [completion, progress](CaptureServerOutcome outcome) {
           for (const ProgressReport& report : outcome.progress)
             progress(report.percent, report.jobID, std::nullopt);
           completion(outcome.result, outcome.error);
         });
}

int CaptureServer::cancelSubmission(const host::Value& submission) {
  scripts_.calls.record("captureServer.cancelSubmission", {submission});
  return scripts_.cancelSubmission.next().value_or(kNotAvailable);
}

void CaptureServer::startJobService(JobHandler handler) {
  answer("captureServer.startJobService", {}, [handler](CaptureServerOutcome outcome) {
    handler(outcome.jobID, outcome.result, outcome.error);
  });
}

void CaptureServer::sendImageService(std::shared_ptr<kit::tvxQAHDocument> document,
                                     std::shared_ptr<kit::tvxQAFImage> image,
                                     const std::string& jobID, int imageIndex, bool lastImage,
                                     ResultHandler handler) {
  answer("captureServer.sendImageService",
         {document->documentID(), image->getImageID(), jobID, imageIndex, lastImage},
         [handler](CaptureServerOutcome outcome) { handler(outcome.result, outcome.error); });
}

void ServerProjectProvider::answer(std::string operation, host::Array values, Handler handler) {
  values.insert(values.begin(), url_);
  scripts_.calls.record(std::move(operation), std::move(values));
  ProviderOutcome outcome =
      scripts_.serverProvider.next().value_or(ProviderOutcome{std::nullopt, notAvailable()});
  scripts_.thread.post([handler = std::move(handler), outcome = std::move(outcome)] {
    handler(outcome.result, outcome.error);
  });
}

void ServerProjectProvider::getHighestVersion(kit::Text projectName, kit::Text sdkVersion,
                                              Handler handler) {
  answer("serverProvider.getHighestVersion", {textValue(projectName), textValue(sdkVersion)},
         std::move(handler));
}

void ServerProjectProvider::getProject(kit::Text projectName, kit::Text version, Handler handler) {
  answer("serverProvider.getProject", {textValue(projectName), textValue(version)},
         std::move(handler));
}

void ServerProjectProvider::getVariant(kit::Text variantName, kit::Text projectName,
                                       kit::Text version, Handler handler) {
  answer("serverProvider.getVariant",
         {textValue(variantName), textValue(projectName), textValue(version)}, std::move(handler));
}

void ServerProjectProvider::loadAllVariantsForProject(
    kit::Text projectName, std::function<void(std::optional<kit::ErrorObject>)> handler) {
  answer("serverProvider.loadAllVariants", {textValue(projectName)},
         [handler = std::move(handler)](kit::Text, std::optional<kit::ErrorObject> error) {
           handler(std::move(error));
         });
}

void ServerProjectProvider::cancelLoadAllVariants() {
  scripts_.calls.record("serverProvider.cancelLoadAllVariants", {url_});
}

void ServerProjectProvider::setRequestTimeout(double seconds) {
  scripts_.calls.record("serverProvider.setRequestTimeout", {url_, seconds});
}

}  // namespace webshell::standin

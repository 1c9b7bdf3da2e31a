// The capture kit's server side: the two kinds of server connection, the server extractor that
// sends images over one for extraction, and the capture server client. Completion handlers and
// delegates are called later, once each, on a kit thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/documents.h"
#include "webshellplugin/kit/error_object.h"
#include "webshellplugin/kit/image.h"

namespace webshell::kit {

class TVXServerConnection {
 public:
  virtual ~TVXServerConnection() = default;
  virtual double requestTimeout() const = 0;  // seconds
  virtual void setRequestTimeout(double seconds) = 0;
};

class TVXXELTServerConnection : public TVXServerConnection {};

class TVXVRLServerConnection : public TVXServerConnection {
 public:
  using LoginHandler =
      std::function<void(std::optional<std::string> result, std::optional<UrlResponse> response,
                         std::optional<ErrorObject> error)>;
  // Takes the page's whole login dictionary.
  virtual void login(const host::Dictionary& credentials, LoginHandler handler) = 0;
};

struct TVXServerExtractionParameters {
  std::vector<std::shared_ptr<tvxQAFImage>> images;
  std::optional<host::Value> parameters;
};

class TVXServerExtractorDelegate {
 public:
  virtual ~TVXServerExtractorDelegate() = default;
  virtual void extractionSucceded(std::vector<std::uint8_t> data,
                                  std::optional<UrlResponse> response) = 0;
  virtual void extractionFailed(std::optional<ErrorObject> error,
                                std::optional<UrlResponse> response,
                                std::optional<std::vector<std::uint8_t>> errorData) = 0;
};

class tvxQAHServerExtractor {
 public:
  virtual ~tvxQAHServerExtractor() = default;
  // Not owned; a gone delegate hears nothing.
  virtual void setDelegate(std::weak_ptr<TVXServerExtractorDelegate> delegate) = 0;
  // The outcome comes later through one of the delegate's two operations.
  virtual void extract(std::shared_ptr<const TVXServerExtractionParameters> parameters) = 0;
  virtual void cancelExtraction() = 0;
};

// The capture server's server types.
constexpr int kCaptureServerWbn = 1;
constexpr int kCaptureServerVrl = 2;

class tvxQAHUserProfile {
 public:
  std::optional<std::string> username, password, domain, userEmailAddress;
};

class TVXCaptureServer {
 public:
  using ResultHandler = std::function<void(int result, std::optional<ErrorObject> error)>;
  using LoginHandler =
      std::function<void(int result, host::Array answer, std::optional<ErrorObject> error)>;
  using DocumentTypeHandler =
      std::function<void(int result, std::shared_ptr<tvxQAHDocumentType> documentType,
                         std::optional<ErrorObject> error)>;
  using ProgressHandler =
      std::function<void(int percent, std::string jobID, std::optional<ErrorObject> error)>;
  using JobHandler = std::function<void(std::optional<std::string> jobID, int result,
                                        std::optional<ErrorObject> error)>;

  virtual ~TVXCaptureServer() = default;
  virtual void registerDevice(ResultHandler handler) = 0;
  virtual void login(std::shared_ptr<const tvxQAHUserProfile> profile, LoginHandler handler) = 0;
  virtual void loginAnonymously(LoginHandler handler) = 0;
  virtual void logout(ResultHandler handler) = 0;
  virtual void getDocumentType(const host::Value& documentType, DocumentTypeHandler handler) = 0;
  // Progress may come any number of times before the completion.
  virtual void submitDocument(std::shared_ptr<tvxQAHDocument> document, ResultHandler completion,
                              ProgressHandler progress) = 0;
  // Answers at once.
  virtual int cancelSubmission(const host::Value& submission) = 0;
  virtual void startJobService(JobHandler handler) = 0;
  virtual void sendImageService(std::shared_ptr<tvxQAHDocument> document,
                                std::shared_ptr<tvxQAFImage> image, const std::string& jobID,
                                int imageIndex, bool lastImage, ResultHandler handler) = 0;
  virtual int serverTimeout() const = 0;
  virtual void setServerTimeout(int seconds) = 0;
};

}  // namespace webshell::kit

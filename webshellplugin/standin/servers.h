// The stand-in kit's scripted server side: both server connections, the server extractor, the
// capture server and the server project provider. Each records every value passed in the call
// log and answers the outcome a test queued, on the scripted kit thread; unscripted, the error
// object of "not available" (a capture server adds result -1, a cancel answers its code).
//
// Connections start with a request time-out of 60 seconds, a capture server with 30.
#pragma once

#include <atomic>
#include <mutex>

#include "webshellplugin/kit/projects.h"
#include "webshellplugin/kit/servers.h"

namespace webshell::standin {

struct Scripts;

struct LoginOutcome {
  std::optional<std::string> result;
  int status = 200;
  std::optional<kit::ErrorObject> error;
};

struct ServerExtractionOutcome {
  bool succeeded = true;
  std::vector<std::uint8_t> data;  // the result, or the error data when `errorData` says so
  int status = 200;
  std::optional<kit::ErrorObject> error;
  bool errorData = false;
};

struct ProgressReport {
  int percent = 0;
  std::string jobID;
};

// One outcome serves any completion of a capture server; each takes the parts it needs.
struct CaptureServerOutcome {
  int result = 0;
  std::optional<kit::ErrorObject> error;
  host::Array answer;                // of a login
  std::optional<std::string> jobID;  // of a job service
  std::shared_ptr<kit::tvxQAHDocumentType> documentType;
  std::vector<ProgressReport> progress;  // of a submission, before its completion
};

struct ProviderOutcome {
  kit::Text result;
  std::optional<kit::ErrorObject> error;
};

class ServerConnection {
 public:
  double timeout() const { return timeout_.load(); }
  void setTimeout(double seconds) { timeout_.store(seconds); }

 private:
  std::atomic<double> timeout_{60};
};

class XeltConnection : public kit::TVXXELTServerConnection {
 public:
  explicit XeltConnection(std::string url) : url_(std::move(url)) {}
  double requestTimeout() const override { return timeout_.timeout(); }
  void setRequestTimeout(double seconds) override { timeout_.setTimeout(seconds); }
  const std::string& url() const { return url_; }

 private:
  const std::string url_;
  ServerConnection timeout_;
};

class VrlConnection : public kit::TVXVRLServerConnection {
 public:
  VrlConnection(Scripts& scripts, std::string url) : scripts_(scripts), url_(std::move(url)) {}
  double requestTimeout() const override { return timeout_.timeout(); }
  void setRequestTimeout(double seconds) override { timeout_.setTimeout(seconds); }
  void login(const host::Dictionary& credentials, LoginHandler handler) override;
  const std::string& url() const { return url_; }

 private:
  Scripts& scripts_;
  const std::string url_;
  ServerConnection timeout_;
};

class ServerExtractor : public kit::tvxQAHServerExtractor {
 public:
  ServerExtractor(Scripts& scripts, std::shared_ptr<kit::TVXServerConnection> connection)
      : scripts_(scripts), connection_(std::move(connection)) {}
  void setDelegate(std::weak_ptr<kit::TVXServerExtractorDelegate> delegate) override;
  void extract(std::shared_ptr<const kit::TVXServerExtractionParameters> parameters) override;
  void cancelExtraction() override;

 private:
  Scripts& scripts_;
  const std::shared_ptr<kit::TVXServerConnection> connection_;
  std::mutex mutex_;
  std::weak_ptr<kit::TVXServerExtractorDelegate> delegate_;
};

class CaptureServer : public kit::TVXCaptureServer {
 public:
  CaptureServer(Scripts& scripts, int serverType, std::string url);
  void registerDevice(ResultHandler handler) override;
  void login(std::shared_ptr<const kit::tvxQAHUserProfile> profile, LoginHandler handler) override;
  void loginAnonymously(LoginHandler handler) override;
  void logout(ResultHandler handler) override;
  void getDocumentType(const host::Value& documentType, DocumentTypeHandler handler) override;
  void submitDocument(std::shared_ptr<kit::tvxQAHDocument> document, ResultHandler completion,
                      ProgressHandler progress) override;
  int cancelSubmission(const host::Value& submission) override;
  void startJobService(JobHandler handler) override;
  void sendImageService(std::shared_ptr<kit::tvxQAHDocument> document,
                        std::shared_ptr<kit::tvxQAFImage> image, const std::string& jobID,
                        int imageIndex, bool lastImage, ResultHandler handler) override;
  int serverTimeout() const override { return timeout_.load(); }
  void setServerTimeout(int seconds) override { timeout_.store(seconds); }

 private:
  // Records the call, then delivers the next outcome (or "not available") on the kit thread.
  void answer(std::string operation, host::Array values,
              std::function<void(CaptureServerOutcome)> deliver);

  Scripts& scripts_;
  std::atomic<int> timeout_{30};
};

class ServerProjectProvider : public kit::TVXServerProjectProvider {
 public:
  ServerProjectProvider(Scripts& scripts, std::string url,
                        std::shared_ptr<kit::TVXBundleCacheProvider> cache)
      : scripts_(scripts), url_(std::move(url)), cache_(std::move(cache)) {}
  void getHighestVersion(kit::Text projectName, kit::Text sdkVersion, Handler handler) override;
  void getProject(kit::Text projectName, kit::Text version, Handler handler) override;
  void getVariant(kit::Text variantName, kit::Text projectName, kit::Text version,
                  Handler handler) override;
  void loadAllVariantsForProject(
      kit::Text projectName, std::function<void(std::optional<kit::ErrorObject>)> handler) override;
  void cancelLoadAllVariants() override;
  void setRequestTimeout(double seconds) override;
  bool hasCache() const { return cache_ != nullptr; }

 private:
  void answer(std::string operation, host::Array values, Handler handler);

  Scripts& scripts_;
  const std::string url_;
  const std::shared_ptr<kit::TVXBundleCacheProvider> cache_;
};

// The value a call log records for text that may be none.
host::Value textValue(const kit::Text& text);

}  // namespace webshell::standin

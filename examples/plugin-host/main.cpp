// A host of the hybrid-app plugin, over the stand-in platform and kit: it lays out an app's
// folders, starts the plugin's services, and sends the actions that a page would, printing each
// answer as it comes. It imports a picture from Documents, processes it into a new image turned a
// quarter, and writes that image into Documents.
//
//   plugin-host PICTURE CONTAINER [TEMPORARY]
//
// CONTAINER is the app's own folder, made if missing: Documents, the app bundle and, unless
// TEMPORARY names another, the temporary folder "tmp" lie in it. The answers go to standard
// output, each as "ACTION [CALLBACK]: OK|ERROR WHAT", then the lines that the plugin logged; the
// exit status is 1 when an answer failed or did not come.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "webshellplugin/bridge/services.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/host/command_delegate.h"
#include "webshellplugin/host/plugin.h"
#include "webshellplugin/plugin/tvx_plugin.h"
#include "webshellplugin/standin/environment.h"

namespace fs = std::filesystem;
using namespace webshell;

namespace {

// How long an answer may take before the host gives up on it: far more than any takes.
constexpr auto kAnswerDeadline = std::chrono::minutes(2);
// How often the host's main loop looks at its main queue while it waits.
constexpr auto kMainLoopTurn = std::chrono::milliseconds(5);

struct Answer {
  host::ResultStatus status;
  host::Value message;
};

// The framework's side of the results. An answer may come on any thread; as a host's framework
// does, it hands each to the main thread through the main queue, in the order they came, so the
// answers are kept and read on the main thread alone.
class AnswerBox : public host::CommandDelegate {
 public:
  explicit AnswerBox(platform::DispatchQueue& main) : main_(main) {}
  // On the main thread, once the main queue has run.
  std::optional<Answer> take(const std::string& callbackId) {
    for (auto answer = answers_.begin(); answer != answers_.end(); ++answer) {
      if (answer->first == callbackId) {
        Answer taken = std::move(answer->second);
        answers_.erase(answer);
        return taken;
      }
    }
    return std::nullopt;
  }

 protected:
  void deliver(host::PluginResult result, const std::string& callbackId) override {
    auto answer = std::make_shared<std::pair<std::string, Answer>>(
        callbackId,
        Answer{result.status, result.message ? std::move(*result.message) : host::Value()});
    main_.async([this, answer] { answers_.push_back(std::move(*answer)); });
  }

 private:
  platform::DispatchQueue& main_;
  std::vector<std::pair<std::string, Answer>> answers_;
};

// A value as a page would see it, with only the entries of a dictionary that this host reads.
std::string shown(const host::Value& value) {
  static constexpr const char* kRead[] = {"eventType", "ID",       "width",   "height",
                                          "mimeType",  "filePath", "ErrorMsg"};
  std::ostringstream text;
  if (const std::string* string = value.asString()) {
    text << '"' << *string << '"';
  } else if (const host::Dictionary* dictionary = value.asDictionary()) {
    const char* separator = "";
    text << '{';
    for (const char* key : kRead) {
      if (const auto entry = dictionary->find(key); entry != dictionary->end()) {
        text << separator << '"' << key << "\": " << shown(entry->second);
        separator = ", ";
      }
    }
    text << '}';
  } else if (value.isNumber()) {
    text << value.number();
  } else if (value.isNull()) {
    text << "nothing";
  } else {
    text << "a value of another kind";
  }
  return text.str();
}

std::string textAt(const host::Value& dictionary, std::string_view key) {
  const host::Value* entry = dictionary.find(key);
  return entry && entry->asString() ? *entry->asString() : std::string();
}

class PluginHost {
 public:
  PluginHost(const fs::path& container, const fs::path& temporary)
      : documents_(container / "Documents") {
    fs::create_directories(documents_);
    fs::create_directories(container / "App.app/resources");
    fs::create_directories(temporary);
    // The folders are the platform's, given before the services start: they open their writers'
    // folder in the temporary folder as they start.
    kit_.platform().paths().setRoots({documents_.string(), (container / "App.app").string(),
                                      (container / "App.app/resources").string(),
                                      container.string(), temporary.string()});
    services_ = std::make_unique<bridge::Services>(kit_);
    controls_ = std::make_unique<controls::Controls>(*services_);
    plugin_ = std::make_unique<plugin::tvxPlugin>(
        answers_, std::make_shared<platform::WebView>(platform::Rect{0, 0, 375, 667}), *services_,
        *controls_);
  }
  // The kit's threads end before the plugin that they answer through, and the plugin before the
  // services and kit it drives.
  ~PluginHost() {
    kit_.stopThreads();
    plugin_.reset();
    controls_.reset();
    services_.reset();
  }

  const fs::path& documents() const { return documents_; }

  // Sends the action on this thread, the app's main thread, as the framework does, and answers
  // its first answer on `callbackId`, printed.
  std::optional<Answer> send(const std::string& action, host::Array arguments,
                             const std::string& callbackId) {
    if (!host::exec(*plugin_, action, std::move(arguments), callbackId)) {
      std::cout << action << ": the plugin has no such action\n";
      return std::nullopt;
    }
    return await(action, callbackId);
  }

  // Runs the main queue until an answer comes on `callbackId`, and prints it.
  std::optional<Answer> await(const std::string& action, const std::string& callbackId) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    for (;;) {
      kit_.standinPlatform().main().pump();
      if (std::optional<Answer> answer = answers_.take(callbackId)) {
        const bool ok = answer->status == host::ResultStatus::Ok;
        std::cout << action << " [" << callbackId << "]: " << (ok ? "OK " : "ERROR ")
                  << shown(answer->message) << '\n';
        if (!ok) return std::nullopt;
        return answer;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        std::cout << action << " [" << callbackId << "]: no answer\n";
        return std::nullopt;
      }
      // The stand-in's main queue wakes no one: the loop looks again a turn later.
      std::this_thread::sleep_for(kMainLoopTurn);
    }
  }

  void printLog() {
    for (const std::string& line : kit_.standinPlatform().systemLog().lines()) {
      if (line.starts_with(kWritersProblem)) std::cout << "log: " << line << '\n';
    }
  }

 private:
  // The line that the services log when their writers cannot write, for want of a fit
  // temporary folder.
  static constexpr std::string_view kWritersProblem = "The plugin's writers cannot write";

  fs::path documents_;
  standin::Environment kit_;
  AnswerBox answers_{kit_.standinPlatform().main()};
  std::unique_ptr<bridge::Services> services_;
  std::unique_ptr<controls::Controls> controls_;
  std::unique_ptr<plugin::tvxPlugin> plugin_;
};

// The actions of one page: import, process, write. False where an answer failed.
bool runPage(PluginHost& host, const std::string& picture) {
  // The trace channel starts off; on, the plugin's lines reach the system log.
  if (!host.send("qamEnableLogging", {}, "logging")) return false;
  const std::optional<Answer> imported =
      host.send("qafGetImageFromFilePath", {host::Value(picture)}, "import");
  if (!imported) return false;
  const std::string input = textAt(imported->message, "ID");

  // The processor's output is heard by its listener, whose callback stays registered.
  if (!host.send("qagImageProcessorAddImageOutEventListener", {}, "image-out")) return false;
  host::Dictionary configuration{{"rotateType", host::Value("ROTATE_90")}};
  host::Dictionary options{{"ImageProcessorConfiguration", host::Value(std::move(configuration))}};
  if (!host.send("qagImageProcessorSetOptions", {host::Value(std::move(options))}, "options"))
    return false;
  if (!host.send("qagProcessImage", {host::Value(input)}, "process")) return false;
  // The run's output comes to the image-out listener, as an image of the store.
  const std::optional<Answer> output = host.await("qagProcessImage", "image-out");
  if (!output) return false;
  const std::string page = textAt(output->message, "ID");

  host::Dictionary write{{"imageID", host::Value(page)}, {"filePath", host::Value("page")}};
  if (!host.send("qafImageWriteToFile", {host::Value(std::move(write))}, "write")) return false;
  return host.send("qafGetImageProperties", {host::Value(page)}, "properties").has_value();
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3 && count != 4) {
    std::cerr << "usage: plugin-host PICTURE CONTAINER [TEMPORARY]\n";
    return 2;
  }
  const fs::path picture = arguments[1];
  const fs::path container = fs::absolute(arguments[2]);
  const fs::path temporary = count == 4 ? fs::absolute(arguments[3]) : container / "tmp";
  try {
    PluginHost host(container, temporary);
    // The page names files relative to Documents: the picture is copied in under its own name.
    const fs::path name = picture.filename();
    fs::copy_file(picture, host.documents() / name, fs::copy_options::overwrite_existing);
    const bool ok = runPage(host, name.string());
    host.printLog();
    return ok ? 0 : 1;
  } catch (const std::exception& error) {  // The folders could not be laid out.
    std::cerr << "plugin-host: " << error.what() << '\n';
    return 1;
  }
}

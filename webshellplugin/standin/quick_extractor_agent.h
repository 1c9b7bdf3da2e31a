// The stand-in kit's quick-extraction agent. Scripted: a test raises each callback, which the
// agent then makes on the kit's camera thread with the pictures turned into new images.
#pragma once

#include <mutex>
#include <optional>

#include "webshellplugin/kit/quick_extractor_agent.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

class Environment;

class QuickExtractorAgent : public kit::TVXQuickExtractorAgent {
 public:
  QuickExtractorAgent(Environment& environment, WorkerThreads& thread,
                      std::shared_ptr<kit::tvxQAJCaptureExperience> experience,
                      std::shared_ptr<const kit::TVXQuickExtractionSettings> settings)
      : environment_(environment),
        thread_(thread),
        experience_(std::move(experience)),
        settings_(std::move(settings)) {}

  void setDelegate(std::weak_ptr<kit::TVXQuickExtractorAgentDelegate> delegate) override;

  // Test side.
  void raiseFields(std::vector<kit::TVXDataField> fields,
                   std::optional<platform::PlatformImage> previewFrame);
  void raiseFace(std::optional<platform::PlatformImage> face,
                 std::optional<platform::PlatformImage> previewFrame);
  const std::shared_ptr<kit::tvxQAJCaptureExperience>& experience() const { return experience_; }
  const std::shared_ptr<const kit::TVXQuickExtractionSettings>& settings() const {
    return settings_;
  }

 private:
  std::weak_ptr<kit::TVXQuickExtractorAgentDelegate> currentDelegate() const;

  Environment& environment_;
  WorkerThreads& thread_;
  std::shared_ptr<kit::tvxQAJCaptureExperience> experience_;
  std::shared_ptr<const kit::TVXQuickExtractionSettings> settings_;
  mutable std::mutex mutex_;
  std::weak_ptr<kit::TVXQuickExtractorAgentDelegate> delegate_;
};

}  // namespace webshell::standin

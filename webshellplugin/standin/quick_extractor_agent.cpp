#include "webshellplugin/standin/quick_extractor_agent.h"

#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/image.h"

namespace webshell::standin {

std::shared_ptr<kit::TVXQuickExtractorAgent> Environment::newQuickExtractorAgent(
    std::shared_ptr<kit::tvxQAJCaptureExperience> experience,
    std::shared_ptr<const kit::TVXQuickExtractionSettings> settings) {
  auto agent = std::make_shared<QuickExtractorAgent>(*this, cameraThread_, std::move(experience),
                                                     std::move(settings));
  std::lock_guard lock(cameraMutex_);
  latestAgent_ = agent;
  return agent;
}

std::shared_ptr<QuickExtractorAgent> Environment::latestAgent() const {
  std::lock_guard lock(cameraMutex_);
  return latestAgent_.lock();
}

void QuickExtractorAgent::setDelegate(std::weak_ptr<kit::TVXQuickExtractorAgentDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::weak_ptr<kit::TVXQuickExtractorAgentDelegate> QuickExtractorAgent::currentDelegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

namespace {
std::shared_ptr<kit::tvxQAFImage> imageOf(Environment& environment,
                                          const std::optional<platform::PlatformImage>& picture) {
  return picture ? std::shared_ptr<kit::tvxQAFImage>(environment.makeImage(*picture)) : nullptr;
}
}  // namespace

void QuickExtractorAgent::raiseFields(std::vector<kit::TVXDataField> fields,
                                      std::optional<platform::PlatformImage> previewFrame) {
  thread_.post([environment = &environment_, delegate = currentDelegate(),
                fields = std::move(fields), previewFrame = std::move(previewFrame)] {
    if (auto target = delegate.lock())
      target->fieldsExtracted(fields, imageOf(*environment, previewFrame));
  });
}

void QuickExtractorAgent::raiseFace(std::optional<platform::PlatformImage> face,
                                    std::optional<platform::PlatformImage> previewFrame) {
  thread_.post([environment = &environment_, delegate = currentDelegate(), face = std::move(face),
                previewFrame = std::move(previewFrame)] {
    if (auto target = delegate.lock())
      target->faceExtracted(imageOf(*environment, face), imageOf(*environment, previewFrame));
  });
}

}  // namespace webshell::standin

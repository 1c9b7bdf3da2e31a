// The stand-in processor with its starts handed to a test, which may answer a start itself and
// deliver its result to the listener, or pass it on to the stand-in.
#pragma once

#include <memory>
#include <mutex>

#include "webshellplugin/standin/image_processor.h"

namespace webshell::testing {

class TakenStarts : public standin::ImageProcessor {
 public:
  using ImageProcessor::ImageProcessor;
  using Configuration = std::shared_ptr<const kit::TVXImageProcessorConfiguration>;

  void setDelegate(std::weak_ptr<kit::tvxQADDelegate> delegate) override {
    {
      std::lock_guard lock(listenerMutex_);
      listener_ = delegate;
    }
    ImageProcessor::setDelegate(std::move(delegate));
  }
  int processImage(std::shared_ptr<kit::tvxQAFImage> image) override {
    return start(std::move(image), nullptr);
  }
  int processImage(std::shared_ptr<kit::tvxQAFImage> image, Configuration configuration) override {
    return start(std::move(image), std::move(configuration));
  }

 protected:
  // Each start, with its configuration or none.
  virtual int start(std::shared_ptr<kit::tvxQAFImage> image, Configuration configuration) = 0;
  // Lets the stand-in take the start.
  int passOn(std::shared_ptr<kit::tvxQAFImage> image, Configuration configuration) {
    return configuration ? ImageProcessor::processImage(std::move(image), std::move(configuration))
                         : ImageProcessor::processImage(std::move(image));
  }
  // Where a result of the test's own goes.
  std::weak_ptr<kit::tvxQADDelegate> listener() {
    std::lock_guard lock(listenerMutex_);
    return listener_;
  }

 private:
  std::mutex listenerMutex_;
  std::weak_ptr<kit::tvxQADDelegate> listener_;
};

}  // namespace webshell::testing

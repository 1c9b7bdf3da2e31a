// The capture kit's glare remover: combines two images of one document into one without glare,
// and measures the fraction of an image that glare covers. Both answer at once.
#pragma once

#include <memory>
#include <vector>

#include "webshellplugin/kit/image.h"

namespace webshell::kit {

class tvxQAFGlareRemover {
 public:
  virtual ~tvxQAFGlareRemover() = default;
  // The new image, or none with `errorCode` set; 0 is success.
  virtual std::shared_ptr<tvxQAFImage> removeGlare(
      const std::vector<std::shared_ptr<tvxQAFImage>>& images, int& errorCode) = 0;
  virtual double getGlareFraction(std::shared_ptr<tvxQAFImage> image) = 0;
};

}  // namespace webshell::kit

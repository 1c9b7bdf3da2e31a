// The capture kit's quick-extraction agent: reads fields (barcodes) and faces from the preview
// frames of a guided experience and reports them to its delegate on a kit thread.
#pragma once

#include <memory>
#include <vector>

#include "webshellplugin/kit/capture_experience.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/kit/quick_extraction.h"

namespace webshell::kit {

class TVXQuickExtractorAgentDelegate {
 public:
  virtual ~TVXQuickExtractorAgentDelegate() = default;
  // The preview frame, or the face, may be missing.
  virtual void fieldsExtracted(const std::vector<TVXDataField>& fields,
                               std::shared_ptr<tvxQAFImage> previewFrame) = 0;
  virtual void faceExtracted(std::shared_ptr<tvxQAFImage> face,
                             std::shared_ptr<tvxQAFImage> previewFrame) = 0;
};

class TVXQuickExtractorAgent {
 public:
  virtual ~TVXQuickExtractorAgent() = default;
  // Held weakly: the agent never keeps its delegate alive.
  virtual void setDelegate(std::weak_ptr<TVXQuickExtractorAgentDelegate> delegate) = 0;
};

}  // namespace webshell::kit

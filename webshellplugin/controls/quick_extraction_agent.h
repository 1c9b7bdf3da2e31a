// The quick-extraction agent over one guided experience: the page binds it with its settings,
// and fields and faces read from the preview frames reach the page's two listeners, sent from the
// kit thread that reports them, with the pictures stored first.
#pragma once

#include <memory>
#include <string>

#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/controls/control_base.h"
#include "webshellplugin/kit/quick_extractor_agent.h"

namespace webshell::controls {

class ExperienceSet;

class QuickExtractionAgent : public kit::TVXQuickExtractorAgentDelegate,
                             public std::enable_shared_from_this<QuickExtractionAgent> {
 public:
  QuickExtractionAgent(ControlBase& control, ExperienceSet& experiences)
      : control_(control), experiences_(experiences) {}

  bool perform(std::string_view method, const host::Command& command);

  void createQEAgentWithOptions(const host::Command& command);
  void destroyQuickEXtractorAgent(const host::Command& command);

  void fieldsExtracted(const std::vector<kit::TVXDataField>& fields,
                       std::shared_ptr<kit::tvxQAFImage> previewFrame) override;
  void faceExtracted(std::shared_ptr<kit::tvxQAFImage> face,
                     std::shared_ptr<kit::tvxQAFImage> previewFrame) override;

 private:
  // Stores the image and answers its properties.
  host::Dictionary stored(std::shared_ptr<kit::tvxQAFImage> image) const;

  ControlBase& control_;
  ExperienceSet& experiences_;
  std::shared_ptr<kit::TVXQuickExtractorAgent> agent_;
  bridge::ListenerSlot<std::string> fieldsCallbackId_;
  bridge::ListenerSlot<std::string> faceCallbackId_;
};

}  // namespace webshell::controls

// The glare remover family: two stored images of one document made into one stored image
// without glare, and the fraction of a stored image that glare covers. Both run and answer at
// once, on the calling thread.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/kit/glare_remover.h"

namespace webshell::bridge {

class Services;

class tvxPGGlareRemover : public ActionTarget {
 public:
  explicit tvxPGGlareRemover(Services& services);

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  void removeGlare(const host::Command& command);
  void getGlareFraction(const host::Command& command);

 private:
  Services& services_;
  DelegateRef delegate_;
  const std::shared_ptr<kit::tvxQAFGlareRemover> glareRemover_;
};

}  // namespace webshell::bridge

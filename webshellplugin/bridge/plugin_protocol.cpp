#include "webshellplugin/bridge/plugin_protocol.h"

namespace webshell::bridge {

tvxPluginProtocol::~tvxPluginProtocol() { endAnswers(); }

void tvxPluginProtocol::endAnswers() { life_->end(); }

void DelegateRef::set(tvxPluginProtocol* delegate) {
  Held held{delegate, delegate ? delegate->life_ : nullptr};
  std::lock_guard lock(mutex_);
  std::swap(held_, held);
}

DelegateRef::Held DelegateRef::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

tvxPluginProtocol* DelegateRef::get() const {
  const Held held = this->held();
  return held.life && !held.life->ended() ? held.delegate : nullptr;
}

void DelegateRef::success(host::Value value, const CallbackId& callbackId) const {
  const Held held = this->held();
  if (!held.life) return;
  const Presence::Visit answer(held.life);
  if (answer) held.delegate->sendSuccessCallBack(std::move(value), callbackId);
}

void DelegateRef::failure(host::Value value, const CallbackId& callbackId) const {
  const Held held = this->held();
  if (!held.life) return;
  const Presence::Visit answer(held.life);
  if (answer) held.delegate->sendFailureCallBack(std::move(value), callbackId);
}

}  // namespace webshell::bridge

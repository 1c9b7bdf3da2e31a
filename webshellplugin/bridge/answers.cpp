#include "webshellplugin/bridge/answers.h"

namespace webshell::bridge {

host::Dictionary tvxError2Dictionary::getDictionaryFromErrorCode(kit::tvxError& errors, int code) {
  std::string message = errors.findErrMsg(code);
  std::string description = errors.findErrDesc(code);
  return {{"ErrorMsg", std::move(message)}, {"ErrorDesc", std::move(description)}};
}

void sendCodeAnswer(const DelegateRef& delegate, kit::tvxError& errors, int code,
                    const CallbackId& callbackId) {
  host::Dictionary answer = tvxError2Dictionary::getDictionaryFromErrorCode(errors, code);
  if (code == 0) {
    delegate.success(std::move(answer), callbackId);
  } else {
    delegate.failure(std::move(answer), callbackId);
  }
}

void sendFailureText(const DelegateRef& delegate, std::string_view text,
                     const CallbackId& callbackId) {
  delegate.failure(host::Value(text), callbackId);
}

platform::Block failureAnswer(const DelegateRef& delegate, std::string_view text,
                              CallbackId callbackId) {
  return [&delegate, text = std::string(text), callbackId = std::move(callbackId)] {
    sendFailureText(delegate, text, callbackId);
  };
}

host::Dictionary eventRegistered() { return {{"eventType", "eventRegistered"}}; }
host::Dictionary eventUnregistered() { return {{"eventType", "eventUnregistered"}}; }

host::Dictionary eventRaised(host::Dictionary event) {
  event["eventType"] = "eventRaised";
  return event;
}

}  // namespace webshell::bridge

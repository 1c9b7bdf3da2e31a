#include "webshellplugin/bridge/answers.h"

#include <algorithm>

#include "webshellplugin/bridge/logging.h"

namespace webshell::bridge {

namespace {

thread_local BlockAnswers* blockAnswers = nullptr;

}  // namespace

BlockAnswers::BlockAnswers() : outer_(blockAnswers) { blockAnswers = this; }
BlockAnswers::~BlockAnswers() { blockAnswers = outer_; }

void BlockAnswers::note(const CallbackId& callbackId) {
  if (blockAnswers) blockAnswers->answered_.push_back(callbackId);
}

bool BlockAnswers::answered(const CallbackId& callbackId) {
  return blockAnswers &&
         std::ranges::find(blockAnswers->answered_, callbackId) != blockAnswers->answered_.end();
}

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

namespace {

// The failure answer of a block, with the exception's text in its log line or without.
BlockFailure blockFailure(tvxPGLoggingInternal& logging, const DelegateRef& delegate,
                          std::string_view action, std::string_view text, CallbackId callbackId,
                          bool logsReason) {
  return [&logging, &delegate, action = std::string(action), text = std::string(text),
          callbackId = std::move(callbackId), logsReason](const std::string& reason) {
    logging.logLazily([&] {
      return action + " ended by an exception" + (logsReason ? ": " + reason : std::string());
    });
    if (!BlockAnswers::answered(callbackId)) sendFailureText(delegate, text, callbackId);
  };
}

}  // namespace

BlockFailure failureAnswer(tvxPGLoggingInternal& logging, const DelegateRef& delegate,
                           std::string_view action, std::string_view text, CallbackId callbackId) {
  return blockFailure(logging, delegate, action, text, std::move(callbackId), true);
}

BlockFailure failureAnswerWithheld(tvxPGLoggingInternal& logging, const DelegateRef& delegate,
                                   std::string_view action, std::string_view text,
                                   CallbackId callbackId) {
  return blockFailure(logging, delegate, action, text, std::move(callbackId), false);
}

host::Dictionary eventRegistered() { return {{"eventType", "eventRegistered"}}; }
host::Dictionary eventUnregistered() { return {{"eventType", "eventUnregistered"}}; }

host::Dictionary eventRaised(host::Dictionary event) {
  event["eventType"] = "eventRaised";
  return event;
}

}  // namespace webshell::bridge

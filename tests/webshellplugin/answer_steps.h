// A delivery that runs a step of the test's own as the service answers one callback, before the
// answer goes on to the page.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "test_host.h"

namespace webshell::testing {

// Hands each of the service's answers to the page through the dispatcher, running the test's
// step first for those of one callback.
class AnswerStep : public bridge::tvxPluginProtocol {
 public:
  AnswerStep(TestHost& host, std::string callbackId, std::function<void(bool success)> step)
      : host_(host), callbackId_(std::move(callbackId)), step_(std::move(step)) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (callbackId == callbackId_) step_(true);
    host_.plugin().sendSuccessCallBack(std::move(value), callbackId);
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (callbackId == callbackId_) step_(false);
    host_.plugin().sendFailureCallBack(std::move(value), callbackId);
  }

 private:
  TestHost& host_;
  std::string callbackId_;
  std::function<void(bool)> step_;
};

}  // namespace webshell::testing

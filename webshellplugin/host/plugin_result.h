// A plugin's answer to a page callback: a status, an optional message and whether the callback
// stays registered for later answers.
#pragma once

#include <cstdint>
#include <optional>

#include "webshellplugin/host/value.h"

namespace webshell::host {

enum class ResultStatus : int { NoResult = 0, Ok = 1, Error = 9 };

struct PluginResult {
  ResultStatus status = ResultStatus::NoResult;
  std::optional<Value> message;
  bool keepCallback = false;
  bool messageIsArrayBuffer = false;  // Bytes that the page receives as an array buffer.

  static PluginResult resultWithStatus(ResultStatus status) { return {status}; }
  static PluginResult resultWithStatus(ResultStatus status, std::string text) {
    return {status, Value(std::move(text))};
  }
  static PluginResult resultWithStatus(ResultStatus status, Dictionary dictionary) {
    return {status, Value(std::move(dictionary))};
  }
  static PluginResult resultWithStatus(ResultStatus status, Array array) {
    return {status, Value(std::move(array))};
  }
  static PluginResult resultWithStatusBool(ResultStatus status, bool flag) {
    return {status, Value(flag)};
  }
  static PluginResult resultWithStatusInt(ResultStatus status, std::int32_t number) {
    return {status, Value(number)};
  }
  static PluginResult resultWithStatusArrayBuffer(ResultStatus status, Bytes bytes) {
    return {status, Value(std::move(bytes)), false, true};
  }

  void setKeepCallbackAsBool(bool keep) { keepCallback = keep; }
};

}  // namespace webshell::host

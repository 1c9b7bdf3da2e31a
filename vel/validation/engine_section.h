// One engine's section of a configuration, read by key texts such as ".InLabels".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::validation {

using configuration::Configuration;

// An absent key throws the configuration's error, except in optionalFlag.
class EngineSection {
 public:
  EngineSection(const Configuration& configuration, std::wstring name)
      : configuration_(configuration), name_(std::move(name)) {}

  std::wstring text(const wchar_t* key) const {
    return configuration_.getWStringValue(name_ + key);
  }
  std::vector<std::wstring> list(const wchar_t* key) const {
    return configuration_.getWStringValues(name_ + key);
  }
  float number(const wchar_t* key) const { return configuration_.getFloatValue(name_ + key); }
  bool flag(const wchar_t* key) const { return configuration_.getBoolValue(name_ + key); }

  bool optionalFlag(const wchar_t* key) const {
    bool value = false;
    configuration_.tryGetBoolValue(name_ + key, value);
    return value;
  }

 private:
  const Configuration& configuration_;
  std::wstring name_;
};

}  // namespace tavex::vel::validation

// An engine that another one configures through XML text before each use.
#pragma once

#include <string>
#include <utility>

#include "vel/configuration/configuration.h"

namespace tavex::vel::validation {

template <typename Engine>
class NestedEngine {
 public:
  explicit NestedEngine(const wchar_t* section) : section_(section) {}

  // The engine as `xml` describes it. The same text as last time is not parsed again, except while
  // debugging: the debug file shows every use from its "Initializing" on.
  Engine& configured(std::wstring xml, bool debug) {
    if (debug || xml != xml_) {
      xml_.clear();
      configuration::Configuration configuration;
      configuration.loadFromString(xml);
      engine_.initialize(configuration, section_);
      xml_ = std::move(xml);
    }
    return engine_;
  }

 private:
  const wchar_t* section_;
  std::wstring xml_;
  Engine engine_;
};

}  // namespace tavex::vel::validation

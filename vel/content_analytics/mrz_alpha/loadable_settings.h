// Gives a settings class that reads a configuration tree the two forms that parse one first.
#pragma once

#include <string>

#include "vel/configuration/configuration.h"

namespace tavex::vel::content_analytics::mrz_alpha {

// All three throw what the configuration throws. Every key is required.
template <class Settings>
class LoadableSettings {
 public:
  void load(const configuration::Configuration& tree, const std::wstring& prefix) {
    static_cast<Settings*>(this)->read(tree, prefix);
  }

  void load(const std::wstring& path, const std::wstring& prefix) {
    configuration::Configuration tree;
    tree.load(path);
    load(tree, prefix);
  }

  void loadFromString(const std::wstring& xml, const std::wstring& prefix) {
    configuration::Configuration tree;
    tree.loadFromString(xml);
    load(tree, prefix);
  }
};

}  // namespace tavex::vel::content_analytics::mrz_alpha

// A store with one front page, and a way to run the pipeline's modules on it.

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/modules/module_table.h"
#include "tests/engine/support/images.h"

namespace eqpx {

class ModuleTest : public testing::Test {
 protected:
  void set(std::string_view key, int value) { store.set_int(Bag::kDefaults, key, value); }

  void put_page(Image image) {
    store.set_image(front.results(), kPageImage, std::move(image));
    mark_engine_polarity(front);
  }
  Image& page() { return *module_get_image(front); }

  Status run(const std::string& name, PageSide side = PageSide::kFront) {
    for (const Module& module : pipeline_modules()) {
      if (module.label == name + ".vzr") return run_module(store, module, side);
    }
    return Status::kNotFound;
  }

  SettingsStore store;
  const ModuleContext front = {store, PageSide::kFront};
};

}  // namespace eqpx

// A module of the pipeline, and the runner that times it and turns its failures into public ones.

#pragma once

#include <string_view>

#include "engine/modules/framework/module_context.h"

namespace eqpx {

// Tests whether the module is enabled, and does its work on one side.
using ModuleStep = Status (*)(const ModuleContext&);

struct Module {
  std::string_view label;           // Of its timing line.
  ModuleStep step = nullptr;        // None for a module that only times itself.
  int progress_steps = 1;           // Counted after it. Page detection has an allotment of its own.
  bool starts_image = false;        // Its timing line comes under a banner.
  bool (*is_bypassed)() = nullptr;  // If so, it is not even timed.
};

// Makes `side` the current one and runs the module on it. A failed module is not timed.
Status run_module(SettingsStore& store, const Module& module, PageSide side);

// The public status for an internal code. Zero, positive codes and the user's abort stay.
Status module_map_error(int code);

}  // namespace eqpx

// The dispatcher's table: all the page actions of the main plugin class, each with the family
// whose shared object executes it and that object's method.
#pragma once

#include <span>
#include <string_view>

namespace webshell::plugin {

// One per shared object, in the order of the dispatcher's factories.
enum class Family {
  Utility,
  AppStats,
  CaptureServer,
  ServerExtractor,
  DocumentType,
  Document,
  Page,
  ImageCaptureControl,
  BarcodeCaptureControl,
  ImageReviewEdit,
  Engines,
  OnDeviceExtraction,
  ServerProjectProvider,
  LocalProjectProvider,
  BundleCacheProvider,
  ImageArray,
  GlareRemover,
  QuickExtractor,
  NFCReader,
};

struct ActionRow {
  std::string_view action;  // as the page calls it, exactly
  Family family;
  std::string_view method;  // the target method, without its colon
};

std::span<const ActionRow> actionTable();

}  // namespace webshell::plugin

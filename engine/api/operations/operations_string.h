// Parses the operations string, the program of one processing call, into that call's store.
#pragma once

#include <optional>
#include <string_view>

#include "engine/api/report/report_format.h"
#include "engine/core/settings_store.h"

namespace eqpx {

struct ParsedSide {
  ImageFormat format;  // Of the working image as it enters the pipeline.
  String metadata;     // Of the file it was loaded from; it goes into a saved result.
};

struct ParsedOperations {
  // The string without external barcodes and text lines, and with its token files spliced in. Any
  // later search for a token is made here, never in the host's string.
  String commands;

  report_flags report;
  bool preview = false;
  bool draw_preview = false;
  bool duplex = false;
  ParsedSide front;
  ParsedSide back;

  ParsedSide& side(PageSide which) { return which == PageSide::kFront ? front : back; }
  const ParsedSide& side(PageSide which) const { return which == PageSide::kFront ? front : back; }
};

// Turns the tokens into settings, and puts a copy of each input, or the file that the string names
// in place of a null one, into the store. `store.host` must already be set: its abort flag is
// tested.
//
// kFileOpen without a front image; kOperationsString for a malformed value; kBadDpi or
// kBadWidthHeight for sides that do not match; else the status of a file or an image that fails.
Status operations_string_parse(std::string_view operations, const eqpx_image_type* front_input,
                               const eqpx_image_type* back_input, SettingsStore& store,
                               ParsedOperations& parsed);

// The name after the first "_SaveFrontImage_" or "_SaveBackImage_", if that token is there.
// kOperationsString if it lacks its brackets or is over 254 characters long.
Status find_save_path(std::string_view commands, PageSide side, std::optional<String>& path);

}  // namespace eqpx

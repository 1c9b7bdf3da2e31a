#include "engine/modules/framework/module_timing.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/text.h"
#include "engine/core/timers.h"
#include "engine/records/settings/enable_rules.h"

namespace eqpx {
namespace {

constexpr std::string_view kTimingKey = "NEXPOL.VZR_Timing.Bool";
constexpr std::string_view kBufferKey = "NEXPOL.VZR_Timing_Buffer.Buffer";
constexpr std::string_view kDefaultPath = "Timing_Results/Timing_Results.txt";
constexpr std::string_view kBanner = "\n\n############ Image Start ##############\n\n";
constexpr size_t kBufferSize = 5000;  // With the terminator.

struct TimingLine {
  String banner;
  String label;
  String report;

  void write_to(std::FILE* file) const { std::fputs((banner + label + report).c_str(), file); }
};

void append_to_file(const ModuleContext& context, const TimingLine& line) {
  const String path(
      context.store.get_string(context.results(), "NEXPOL.VZR_Timing_Pathfilename.String")
          .value_or(kDefaultPath));
  const auto close = [](std::FILE* file) { std::fclose(file); };
  const std::unique_ptr<std::FILE, decltype(close)> file(std::fopen(path.c_str(), "a"), close);
  if (file) line.write_to(file.get());
}

// Skips each piece that no longer fits.
void append_to_buffer(const ModuleContext& context, const TimingLine& line) {
  Vector<uint8_t> text;
  if (const auto stored = context.store.get_buffer(context.results(), kBufferKey)) {
    const auto kept = stored->first(std::min(stored->size(), kBufferSize - 1));
    text.assign(kept.begin(), std::find(kept.begin(), kept.end(), 0));
  }
  const auto append = [&](const String& piece, size_t capacity) {
    if (text.size() + piece.size() < capacity) text.insert(text.end(), piece.begin(), piece.end());
  };
  append(line.banner, kBufferSize - 1);
  append(line.label, kBufferSize - 1);
  append(line.report, kBufferSize);
  text.push_back(0);
  context.store.set_buffer(context.results(), kBufferKey, text);
}

}  // namespace

void module_timing_start(const ModuleContext& context) {
  if (!switch_is_on(context.store, context.results(), kTimingKey)) return;
  timer_reset(kModuleTimerSlot);
  timer_start(kModuleTimerSlot);
}

void module_timing_stop(const ModuleContext& context, std::string_view label, bool image_start) {
  const auto is_on = [&](std::string_view key) {
    return switch_is_on(context.store, context.results(), key);
  };
  if (!is_on(kTimingKey)) return;
  timer_stop(kModuleTimerSlot);

  const TimingLine line = {String(image_start ? kBanner : ""),
                           format_text("%30.*s ", count_of(label), label.data()),
                           timer_report(kModuleTimerSlot)};
  if (is_on("NEXPOL.VZR_Timing_To_File.Bool")) append_to_file(context, line);
  if (is_on("NEXPOL.VZR_Timing_To_Buffer.Bool")) append_to_buffer(context, line);
  if (is_on("NEXPOL.VZR_Timing_To_Screen.Bool")) line.write_to(stdout);
}

}  // namespace eqpx

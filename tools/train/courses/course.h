// What each network is taught: its alphabet, its examples and how long it trains.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/network/network_registry.h"
#include "engine/text/network/sampling_modes.h"
#include "tools/train/render/press.h"

namespace train {

struct Example {
  eqpx::CharGrid grid;
  char label = 0;  // 0 for junk, which scores low on every output but the garbage one.
  float score = 1;
  char partner = 0;  // A runner-up that readers count on.
  float partner_score = 0;
};

// Nothing when the attempt came to nothing: a face lacked the glyph, or it wore away.
using ExampleMaker = std::function<std::optional<Example>(Studio&)>;

// One kind of example, and its share among a course's.
struct Lesson {
  double share;
  ExampleMaker make;
  bool measured = true;  // False for what only widens the network's experience.
};

struct Course {
  std::string_view name;  // Of the blob.
  int slot = -1;          // Among the character networks; the others have a layer less.
  std::string_view alphabet;
  char garbage_label = 0;
  eqpx::Averaging averaging;  // As the callers ask.
  double sure_margin = 0.6;   // What the callers take for a sure answer.
  double millions = 6;        // Of examples shown.
  std::vector<Lesson> lessons;
  int seed = 0;  // 0 is the one the committed blobs come from.

  // What starts the course's chance: its name, and any other seed.
  std::string random_name() const {
    return seed == 0 ? std::string(name) : std::string(name) + '#' + std::to_string(seed);
  }

  Example make_example(Studio& studio) const;

  // The score that each output should give.
  void write_targets(const Example& example, std::span<float> targets) const;
};

// A course for `slot` of the character networks, as yet without lessons.
Course char_course(int slot, const eqpx::Sampling& sampling, double millions);

// The example of a print, if there is one.
std::optional<Example> label_print(const std::optional<Print>& print, char label, Studio& studio);

std::vector<Course> band_courses();  // Code lines, MRZs and their detectors.
std::vector<Course> text_courses();
std::vector<Course> card_courses();
std::vector<Course> page_courses();  // Direction and print kind.

// All 36, the longest first.
std::vector<Course> all_courses();

}  // namespace train

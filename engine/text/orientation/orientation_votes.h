// Lets the character-like components of a 1-bit page vote on which way its text stands. Each is
// shown to one direction network per script.
#pragma once

#include <array>
#include <optional>

#include "engine/core/runs.h"
#include "engine/records/settings/orientation_settings.h"
#include "engine/text/network/char_region.h"

namespace eqpx {

// Where the tops of the characters point.
enum class TextDirection : int { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };
inline constexpr int kDirectionCount = 4;

using DirectionVotes = std::array<int, kDirectionCount>;  // Indexed by TextDirection.
using VoteTable = std::array<DirectionVotes, kScriptCount>;

// What makes a component a character, on a page of that resolution.
CharShapeLimits shape_limits(const orientation_settings_type& settings, int dpi);

// Visits `regions`, black or white ones of `page`, until a script has `speed_accuracy` votes.
VoteTable collect_orientation_votes(ImageView page, const region_list_type& regions,
                                    const orientation_settings_type& settings);

struct OrientationDecision {
  std::optional<Script> script;  // None if nothing voted.
  DirectionVotes votes{};        // That script's.
  bool confident = false;

  // The first direction with the most votes.
  int direction() const;
};

// Chooses the script whose votes agree best.
OrientationDecision decide_orientation(const VoteTable& table,
                                       const orientation_settings_type& settings);

// Replaces `samples` by a white image like `page` with those of its black `regions` whose axis, at
// least, the networks are sure of; `count` is their number, at most `min_acceptance_count`.
Status recognize_orientation_samples(ImageView page, const region_list_type& regions,
                                     const orientation_settings_type& settings, Image& samples,
                                     int& count);

// kBadSpeedAccuracy or kBadLineWidth if the vote cannot be held.
Status check_orientation_input(ImageView page, const orientation_settings_type& settings);

}  // namespace eqpx

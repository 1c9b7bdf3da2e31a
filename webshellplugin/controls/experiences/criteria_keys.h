// The readers and answers that several kinds' criteria share: a table of flags and whole
// numbers, the target frame's centre point and the "DetectionSettings" block.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/kit/capture_experience.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::controls {

// A flag or a whole number of the criteria; some are set but never answered.
template <typename Criteria>
struct CriterionKey {
  std::string_view key;
  bool Criteria::*flag = nullptr;
  int Criteria::*number = nullptr;
  bool answered = true;
};

// Sets each criterion whose key is present, in the table's order.
template <typename Criteria>
void configureCriteriaKeys(Criteria& criteria, const host::Dictionary& keys,
                           std::span<const CriterionKey<std::type_identity_t<Criteria>>> table) {
  for (const CriterionKey<Criteria>& key : table) {
    const host::Value* value = bridge::presentEntry(keys, key.key);
    if (!value) continue;
    if (key.flag) criteria.*key.flag = platform::boolValue(*value);
    if (key.number) criteria.*key.number = platform::intValue(*value);
  }
}

// The answered criteria of the table, with "focusEnabled" as a number.
template <typename Criteria>
host::Dictionary criteriaKeysAnswer(
    const Criteria& criteria, std::span<const CriterionKey<std::type_identity_t<Criteria>>> table) {
  host::Dictionary answer;
  for (const CriterionKey<Criteria>& key : table) {
    if (!key.answered) continue;
    if (key.flag) answer[std::string(key.key)] = criteria.*key.flag;
    if (key.number) answer[std::string(key.key)] = criteria.*key.number;
  }
  answer["focusEnabled"] = criteria.focusConstraintEnabled ? 1 : 0;
  return answer;
}

// A "centerPoint" dictionary sets the centre only when it has both "x" and "y".
void configureCenterPoint(kit::Point& center, const host::Dictionary& keys);
// The centre in single precision.
host::Value centerPointAnswer(const kit::Point& center);

// The "DetectionSettings" block that the document, check and passport criteria share.
void configureDetectionSettings(kit::DetectionSettings& settings, const host::Dictionary& keys);
host::Dictionary detectionSettingsAnswer(const kit::DetectionSettings& settings);

}  // namespace webshell::controls

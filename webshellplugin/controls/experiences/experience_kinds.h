// What tells the guided experiences apart, as data and a few steps: their texts, their
// look-and-feel order, their messages, and how their criteria are read and answered. One flow
// (experience_flow.h) runs every kind.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/controls/experiences/experience_settings.h"
#include "webshellplugin/kit/environment.h"

namespace webshell::controls {

struct FlowTexts {
  std::string_view noExperience;
  std::string_view bindLog;
  std::string_view bindWithOptionsLog;
  std::string_view setLog;
  // What the options answer's trace line begins with; no line when empty.
  std::string_view optionsLog;
};

// A message key of the options; some are set but never answered.
struct MessageKey {
  std::string_view key;
  kit::ExperienceMessage message;
  bool answered;
};

// How a kind differs in its answers: an options value that is no dictionary fails at once or from
// the main queue; a tutorial image that cannot be loaded stops the action or lets it go on.
struct FlowRules {
  bool missingOptionsFailLater = false;
  bool goesOnAfterInvalidImagePath = false;
  // The criteria are read before the look, from the whole options (before the experience exists
  // when binding), and handed over after the messages.
  bool criteriaFirst = false;
  // The look is answered with vibration and the two colours alone.
  bool shortLookAnswer = false;
  // The criteria are read before a look that must be there: without it the action fails at once
  // and ends. The criteria are handed over, the sample image set (`Kind::sampleImage`) and the
  // answer sent on the main queue.
  bool lookRequiredAfterCriteria = false;
};

// One kind of experience: its kit types and rules, and the texts, tables and steps that its own
// file defines for it. `sampleImage` is the check's alone: the sample of the side its criteria
// look for, from the app's resource bundle; none when the bundle lacks it.
template <typename ExperienceType, typename CriteriaType, FlowRules Rules = FlowRules{}>
struct FlowKind {
  using Experience = ExperienceType;
  using Criteria = CriteriaType;
  static constexpr FlowRules kRules = Rules;
  static const FlowTexts kTexts;
  static std::span<const LookStep> look();
  static std::span<const MessageKey> messages();
  static std::shared_ptr<Criteria> makeCriteria(kit::Environment& kit);
  static std::shared_ptr<Experience> make(kit::Environment& kit,
                                          std::shared_ptr<kit::tvxQAJImageCaptureControl> control,
                                          std::shared_ptr<Criteria> criteria);
  static void configureCriteria(Criteria& criteria, const host::Dictionary& keys,
                                bridge::tvxPGLoggingInternal& logging);
  static host::Dictionary criteriaAnswer(const Criteria& criteria);
  static void handOver(Experience& experience, std::shared_ptr<Criteria> criteria);
  static double defaultGlareThreshold(const Criteria& criteria);
  static std::optional<platform::PlatformImage> sampleImage(platform::Platform& platform,
                                                            const Criteria* criteria);
};

using DocumentKind = FlowKind<kit::tvxQAJDocumentCaptureExperience,
                              kit::tvxQAJDocumentCaptureExperienceCriteriaHolder>;
using CheckKind =
    FlowKind<kit::tvxQAJCheckCaptureExperience, kit::tvxQAJCheckCaptureExperienceCriteriaHolder,
             FlowRules{.missingOptionsFailLater = true, .lookRequiredAfterCriteria = true}>;
using PassportKind =
    FlowKind<kit::TVXPassportCaptureExperience, kit::TVXPassportCaptureExperienceCriteriaHolder>;
using FixedAspectRatioKind =
    FlowKind<kit::TVXFixedAspectRatioCaptureExperience,
             kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder,
             FlowRules{.missingOptionsFailLater = true, .goesOnAfterInvalidImagePath = true}>;
using SelfieKind =
    FlowKind<kit::TVXSelfieCaptureExperience, kit::TVXSelfieCaptureExperienceCriteriaHolder,
             FlowRules{.criteriaFirst = true, .shortLookAnswer = true}>;

// Each kind's file gives its texts.
template <>
const FlowTexts DocumentKind::kTexts;
template <>
const FlowTexts CheckKind::kTexts;
template <>
const FlowTexts PassportKind::kTexts;
template <>
const FlowTexts FixedAspectRatioKind::kTexts;
template <>
const FlowTexts SelfieKind::kTexts;

}  // namespace webshell::controls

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

// The "DetectionSettings" block that the document and passport criteria share.
void configureDetectionSettings(kit::DetectionSettings& settings, const host::Dictionary& keys);
host::Dictionary detectionSettingsAnswer(const kit::DetectionSettings& settings);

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

struct DocumentKind {
  using Experience = kit::tvxQAJDocumentCaptureExperience;
  using Criteria = kit::tvxQAJDocumentCaptureExperienceCriteriaHolder;
  static constexpr FlowRules kRules{};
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
  static void handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
    experience.setDocumentCriteria(std::move(criteria));
  }
  static double defaultGlareThreshold(const Criteria& criteria) {
    return criteria.defaultGlareThreshold;
  }
};

struct CheckKind {
  using Experience = kit::tvxQAJCheckCaptureExperience;
  using Criteria = kit::tvxQAJCheckCaptureExperienceCriteriaHolder;
  static constexpr FlowRules kRules{.missingOptionsFailLater = true,
                                    .lookRequiredAfterCriteria = true};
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
  static void handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
    experience.setCheckCriteria(std::move(criteria));
  }
  static double defaultGlareThreshold(const Criteria&) { return 0; }
  // The sample of the side the criteria look for, from the app's resource bundle; none when the
  // bundle lacks it.
  static std::optional<platform::PlatformImage> sampleImage(platform::Platform& platform,
                                                            const Criteria* criteria);
};

struct PassportKind {
  using Experience = kit::TVXPassportCaptureExperience;
  using Criteria = kit::TVXPassportCaptureExperienceCriteriaHolder;
  static constexpr FlowRules kRules{};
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
  static void handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
    experience.setPassportCriteria(std::move(criteria));
  }
  static double defaultGlareThreshold(const Criteria&) { return 0; }
};

struct FixedAspectRatioKind {
  using Experience = kit::TVXFixedAspectRatioCaptureExperience;
  using Criteria = kit::TVXFixedAspectRatioCaptureExperienceCriteriaHolder;
  static constexpr FlowRules kRules{.missingOptionsFailLater = true,
                                    .goesOnAfterInvalidImagePath = true};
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
  static void handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
    experience.setFarCriteria(std::move(criteria));
  }
  static double defaultGlareThreshold(const Criteria& criteria) {
    return criteria.defaultGlareThreshold;
  }
};

struct SelfieKind {
  using Experience = kit::TVXSelfieCaptureExperience;
  using Criteria = kit::TVXSelfieCaptureExperienceCriteriaHolder;
  static constexpr FlowRules kRules{.criteriaFirst = true, .shortLookAnswer = true};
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
  static void handOver(Experience& experience, std::shared_ptr<Criteria> criteria) {
    experience.setCriteriaHolder(std::move(criteria));
  }
  static double defaultGlareThreshold(const Criteria&) { return 0; }
};

}  // namespace webshell::controls

#include "vel/validation/multi_validation_engine.h"

#include <algorithm>
#include <opencv2/core/mat.hpp>

#include "jnx/utilities/io.h"
#include "vel/validation/engine_factory.h"

namespace tavex::vel::validation {

void MultiValidationEngine::initialize(const Configuration& configuration,
                                       const std::wstring& section) {
  deallocateEngines();
  for (const MultiValidationEngine* outer = parent_; outer; outer = outer->parent_) {
    if (outer->sectionName_ == section) {
      fail("Section [" + jnx::utilities::Io::toUTF8(section) + "] lists itself");
    }
  }

  const EngineSection keys = openSection(configuration, section);
  inLabels_ = keys.list(L".InLabels");
  outLabels_ = keys.list(L".OutLabels");
  canValidate_ = keys.flag(L".CanValidate");
  readDebugKeys(keys);

  for (const std::wstring& entry : keys.list(L".ValidationEngines")) {
    auto engine = createEngine(EngineSection(configuration, entry).text(L".EngineType"));
    if (!engine) continue;
    engine->initialize(configuration, entry);
    engines_.push_back(std::move(engine));
  }
  isInitialized_ = true;
}

std::unique_ptr<ValidationEngine> MultiValidationEngine::createEngine(
    const std::wstring& type) const {
  if (type == MULTI_VALIDATION_ENGINE_TYPE) {
    auto nested = std::make_unique<MultiValidationEngine>();
    nested->setEngineTypesOverride(engineTypesOverride_);
    nested->parent_ = this;
    return nested;
  }
  if (!engineTypesOverride_.empty() && std::ranges::count(engineTypesOverride_, type) == 0) {
    log(L"Skipping overridden engine type [", type, L"]");
    return nullptr;
  }
  auto engine = createValidationEngine(type);
  if (!engine) log(L"Skipping unsupported engine type [", type, L"]");
  return engine;
}

void MultiValidationEngine::validate(Document& document, bool consistencyCheck) {
  run(document, consistencyCheck);
}

void MultiValidationEngine::run(Document& document, bool consistencyCheck) {
  validate(document, cv::Mat(), consistencyCheck);
}

void MultiValidationEngine::validate(Document& document, const cv::Mat& image,
                                     bool consistencyCheck) {
  log(image.empty() ? L"Validating document (no image)" : L"Validating document (with image)");
  if (!isInitialized_ || engines_.empty()) return;

  isValid_ = false;
  for (const auto& engine : engines_) {
    if (image.empty()) {
      engine->validate(document, consistencyCheck);
    } else {
      engine->validate(document, image, consistencyCheck);
    }
    isValid_ = engine->getIsValid();
    if (isValid_) break;
  }

  if (Field* name = document.findField(L"FullName")) {
    name->setValue(RemoveNamePrefix(name->getValue()));
  }
  log(isValid_ ? L"Validation succeeds" : L"Validation fails");
}

std::wstring MultiValidationEngine::RemoveNamePrefix(std::wstring name) {
  for (std::wstring_view title : {L"MR ", L"MS ", L"MISS ", L"MRS "}) {
    if (name.starts_with(title)) return name.substr(title.size());
  }
  return name;
}

}  // namespace tavex::vel::validation

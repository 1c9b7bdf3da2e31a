#include "vel/validation/script/script_validation_engine.h"

#include <fstream>

#include "jnx/utilities/io.h"
#include "vel/validation/script/hook_script.h"
#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

bool isScriptLoaded(const std::string& path) { return std::ifstream(path).is_open(); }

// Writes `source`, a changed copy of the field at `index`, under `label`. Of several fields with
// that label the copy's own is meant, or else the first.
void setOrAddField(Document& document, const std::wstring& label, const Field& source, int index) {
  Field* target =
      label == source.getLabel() ? &document.getField(index) : document.findField(label);
  if (!target) {
    addFieldAt(document, source, label, source.getValue(), source.getConfidence());
    return;
  }
  target->setPageIndex(source.getPageIndex());
  target->setRectangle(source.getRectangle());
  target->setValue(source.getValue());
  target->setConfidence(source.getConfidence());
}

void applyUpdates(Document& document, const std::vector<FieldUpdate>& updates) {
  if (updates.empty()) return;
  // An update starts from the field as the hook saw it, plus earlier updates of the same index.
  std::vector<Field> sources = document.getFields();
  for (const FieldUpdate& update : updates) {
    Field& source = sources[update.index];
    source.setValue(Io::fromUTF8(update.value));
    if (update.confidence) source.setConfidence(*update.confidence);
    setOrAddField(document, Io::fromUTF8(update.label), source, static_cast<int>(update.index));
  }
}

}  // namespace

using ScriptErrors = ScriptValidationEngine::ScriptErrors;

void ScriptValidationEngine::initialize(const Configuration& configuration) {
  const std::wstring folder =
      configuration.getWStringValue(L"MultiExtractionEngine.Models.ModelPath");
  scriptPath_ = Io::toUTF8(folder) + "/Customization.script";
}

ScriptErrors ScriptValidationEngine::preValidate(Document& document) const {
  return validateDocument(document, "preValidate");
}

ScriptErrors ScriptValidationEngine::validate(Document& document) const {
  return validateDocument(document, "validate");
}

ScriptErrors ScriptValidationEngine::postValidate(Document& document) const {
  return validateDocument(document, "postValidate");
}

ScriptErrors ScriptValidationEngine::validateDocument(Document& document,
                                                      const std::string& hookPrefix) const {
  if (!isScriptLoaded(scriptPath_)) return {};
  HookScript script(scriptPath_);

  // Fields that the hooks add get no call of their own in this phase.
  const size_t fieldCount = document.getFields().size();
  for (size_t i = 0; i < fieldCount; ++i) {
    const std::string hook = hookPrefix + Io::toUTF8(document.getFields()[i].getLabel());
    applyUpdates(document, script.call(hook, document.getFields()));
  }
  return script.errors();
}

}  // namespace tavex::vel::validation

#include "vel/validation/engine_factory.h"

#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/date/date_validation_engine.h"
#include "vel/validation/engines/constant_validation_engine.h"
#include "vel/validation/engines/copy_validation_engine.h"
#include "vel/validation/engines/list_validation_engine.h"
#include "vel/validation/engines/regex_validation_engine.h"
#include "vel/validation/engines/selection_validation_engine.h"
#include "vel/validation/mrz/mrz_validation_engine.h"
#include "vel/validation/name/name_validation_engine.h"
#include "vel/validation/telecode/telecode_validation_engine.h"

namespace tavex::vel::validation {
namespace {

template <typename Engine>
std::unique_ptr<ValidationEngine> create() {
  return std::make_unique<Engine>();
}

struct EngineKind {
  std::wstring_view type;
  std::unique_ptr<ValidationEngine> (*create)();
};

constexpr EngineKind kEngineKinds[] = {
    {DateValidationEngine::DATE_VALIDATION_ENGINE_TYPE, create<DateValidationEngine>},
    {RegexValidationEngine::REGEX_VALIDATION_ENGINE_TYPE, create<RegexValidationEngine>},
    {ListValidationEngine::LIST_VALIDATION_ENGINE_TYPE, create<ListValidationEngine>},
    {ConstantValidationEngine::CONSTANT_VALIDATION_ENGINE_TYPE, create<ConstantValidationEngine>},
    {CopyValidationEngine::COPY_VALIDATION_ENGINE_TYPE, create<CopyValidationEngine>},
    {NameValidationEngine::NAME_VALIDATION_ENGINE_TYPE, create<NameValidationEngine>},
    {AddressValidationEngine::ADDRESS_VALIDATION_ENGINE_TYPE, create<AddressValidationEngine>},
    {MRZValidationEngine::MRZ_VALIDATION_ENGINE_TYPE, create<MRZValidationEngine>},
    {SelectionValidationEngine::SELECTION_VALIDATION_ENGINE_TYPE,
     create<SelectionValidationEngine>},
    {ChineseTraditionalTelecodeValidationEngine::TRADITIONAL_TELECODE_VALIDATION_ENGINE_TYPE,
     create<ChineseTraditionalTelecodeValidationEngine>},
};

}  // namespace

std::unique_ptr<ValidationEngine> createValidationEngine(std::wstring_view type) {
  for (const EngineKind& kind : kEngineKinds) {
    if (kind.type == type) return kind.create();
  }
  return nullptr;
}

}  // namespace tavex::vel::validation

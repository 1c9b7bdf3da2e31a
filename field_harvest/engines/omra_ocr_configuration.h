// The OCR configuration over its own copy of a main-library configuration tree; the caller's tree
// is never written.
#pragma once

#include "field_harvest/engines/ocr_configuration.h"
#include "vel/configuration/configuration.h"

namespace tavex::field_harvest::ocr_engine::configuration {

// Keeps no state besides the tree, so there is no cached record to refresh after a setter. A
// getter that needs several keys reads them one after another, and a concurrent setter could
// change the tree in between, so callers must not share one object across threads without a lock.
class OmraOcrConfiguration : public IOcrConfiguration {
 public:
  explicit OmraOcrConfiguration(const vel::configuration::Configuration& tree) : m_tree(tree) {}

  OmraOcrConfiguration* clone() const override { return new OmraOcrConfiguration(*this); }

  std::wstring getVariantConfigurationName() const override;
  void setVariantConfigurationName(const std::wstring& name) override;
  std::vector<FieldConfiguration> getFieldConfigurations() const override;
  void setFieldConfiguration(const FieldConfiguration& fieldConfiguration) override;
  void setFieldConfigurations(const std::vector<FieldConfiguration>& list) override;
  std::vector<FieldConfiguration> getFieldConfigurations(EngineKind kind) const override;
  EngineConfiguration getEngineConfiguration() const override;
  void setEngineConfiguration(const EngineConfiguration& engineConfiguration) override;
  bool isFallbackEnabled() const override;
  std::map<EngineKind, std::vector<FieldConfiguration>> getFieldConfigurationsByKind()
      const override;

 private:
  // Held by value rather than by reference: the caller's tree may end after construction, and the
  // implicit copy constructor behind clone() copies this member.
  vel::configuration::Configuration m_tree;
};

}  // namespace tavex::field_harvest::ocr_engine::configuration

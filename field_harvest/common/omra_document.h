// The documents of the OCR front end: three lists in step, one entry per page.
#pragma once

#include "field_harvest/common/document.h"

namespace tavex::field_harvest::document {

class OmraDocument : public IDocument {
 public:
  OmraDocument* clone() const override { return new OmraDocument(*this); }

  std::vector<PageSize>& getPageSizes() override { return m_pageSizes; }
  const std::vector<PageSize>& getPageSizes() const override { return m_pageSizes; }
  void addPage(const PageSize& size) override;

  std::vector<OcrElement> getElements() const override;
  std::vector<OcrElement>& getElements(int pageIndex) override;
  const std::vector<OcrElement>& getElements(int pageIndex) const override;
  void addElement(const OcrElement& element, int pageIndex) override;

  std::vector<OcrField> getFields() const override;
  std::vector<OcrField> getFields(const std::wstring& label, int pageIndex) const override;
  std::vector<OcrField>& getFields(int pageIndex) override;
  const std::vector<OcrField>& getFields(int pageIndex) const override;
  void addField(const OcrField& field, int pageIndex) override;

  void merge(const IDocument& other) override;

 private:
  size_t checkedPage(int pageIndex) const;

  std::vector<PageSize> m_pageSizes;
  std::vector<std::vector<OcrElement>> m_elements;
  std::vector<std::vector<OcrField>> m_fields;
};

class OmraDocumentFactory : public IDocumentFactory {
 public:
  OmraDocumentFactory* clone() const override { return new OmraDocumentFactory(*this); }
  std::unique_ptr<IDocument> create() const override { return std::make_unique<OmraDocument>(); }
};

}  // namespace tavex::field_harvest::document

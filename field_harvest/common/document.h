// The result of one recognition, page by page: its size, recognised text elements and fields.
// Engines fill documents, the recogniser merges them.
//
// Every operation with a page index throws std::runtime_error("pageIndex is out of bounds") for an
// index outside the pages. The per-page lists are the stored ones; the other reads copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field_harvest/common/document_records.h"
#include "field_harvest/interfaces/cloneable.h"

namespace tavex::field_harvest::document {

class IDocument : public virtual ICloneable {
 public:
  IDocument* clone() const override = 0;

  virtual std::vector<PageSize>& getPageSizes() = 0;
  virtual const std::vector<PageSize>& getPageSizes() const = 0;
  // With no elements and no fields.
  virtual void addPage(const PageSize& size) = 0;

  // The elements of every page, page 0 first.
  virtual std::vector<OcrElement> getElements() const = 0;
  virtual std::vector<OcrElement>& getElements(int pageIndex) = 0;
  virtual const std::vector<OcrElement>& getElements(int pageIndex) const = 0;
  virtual void addElement(const OcrElement& element, int pageIndex) = 0;

  // The fields of every page, page 0 first.
  virtual std::vector<OcrField> getFields() const = 0;
  // The page's fields of exactly that label.
  virtual std::vector<OcrField> getFields(const std::wstring& label, int pageIndex) const = 0;
  virtual std::vector<OcrField>& getFields(int pageIndex) = 0;
  virtual const std::vector<OcrField>& getFields(int pageIndex) const = 0;
  virtual void addField(const OcrField& field, int pageIndex) = 0;

  // Folds the other document's fields into this one: a field overwrites the value, rectangle and
  // confidence of the first field of its label on its page, or is appended. Throws for another
  // page count, and for a label that both documents hold more than once on a page.
  virtual void merge(const IDocument& other) = 0;
};

class IDocumentFactory : public virtual ICloneable {
 public:
  IDocumentFactory* clone() const override = 0;
  // A new document without pages.
  virtual std::unique_ptr<IDocument> create() const = 0;
};

}  // namespace tavex::field_harvest::document

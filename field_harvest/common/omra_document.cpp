#include "field_harvest/common/omra_document.h"

#include <algorithm>
#include <stdexcept>

namespace tavex::field_harvest::document {
namespace {

template <class Item>
std::vector<Item> joined(const std::vector<std::vector<Item>>& pages) {
  std::vector<Item> all;
  for (const std::vector<Item>& page : pages) all.insert(all.end(), page.begin(), page.end());
  return all;
}

}  // namespace

size_t OmraDocument::checkedPage(int pageIndex) const {
  if (pageIndex < 0 || static_cast<size_t>(pageIndex) >= m_pageSizes.size()) {
    throw std::runtime_error("pageIndex is out of bounds");
  }
  return static_cast<size_t>(pageIndex);
}

void OmraDocument::addPage(const PageSize& size) {
  m_pageSizes.push_back(size);
  m_elements.emplace_back();
  m_fields.emplace_back();
}

std::vector<OcrElement> OmraDocument::getElements() const { return joined(m_elements); }

std::vector<OcrElement>& OmraDocument::getElements(int pageIndex) {
  return m_elements[checkedPage(pageIndex)];
}

const std::vector<OcrElement>& OmraDocument::getElements(int pageIndex) const {
  return m_elements[checkedPage(pageIndex)];
}

void OmraDocument::addElement(const OcrElement& element, int pageIndex) {
  m_elements[checkedPage(pageIndex)].push_back(element);
}

std::vector<OcrField> OmraDocument::getFields() const { return joined(m_fields); }

std::vector<OcrField> OmraDocument::getFields(const std::wstring& label, int pageIndex) const {
  std::vector<OcrField> labelled;
  std::ranges::copy_if(m_fields[checkedPage(pageIndex)], std::back_inserter(labelled),
                       [&](const OcrField& field) { return field.label == label; });
  return labelled;
}

std::vector<OcrField>& OmraDocument::getFields(int pageIndex) {
  return m_fields[checkedPage(pageIndex)];
}

const std::vector<OcrField>& OmraDocument::getFields(int pageIndex) const {
  return m_fields[checkedPage(pageIndex)];
}

void OmraDocument::addField(const OcrField& field, int pageIndex) {
  m_fields[checkedPage(pageIndex)].push_back(field);
}

// The other document is read through its interface alone.
void OmraDocument::merge(const IDocument& other) {
  const std::vector<PageSize> otherPages = other.getPageSizes();
  if (otherPages.size() != m_pageSizes.size()) {
    throw std::runtime_error("Merging documents with different number of pages is not allowed");
  }
  for (int page = 0; page < static_cast<int>(otherPages.size()); ++page) {
    const std::vector<OcrField> incoming = other.getFields(page);
    for (const OcrField& field : incoming) {
      if (other.getFields(field.label, page).size() >= 2 &&
          getFields(field.label, page).size() >= 2) {
        throw std::runtime_error("Merging documents with multiple fields for label is not allowed");
      }
      std::vector<OcrField>& fields = m_fields[page];
      const auto same = std::ranges::find(fields, field.label, &OcrField::label);
      if (same == fields.end()) {
        fields.push_back(field);
      } else {
        same->value = field.value;
        same->rectangle = field.rectangle;
        same->confidence = field.confidence;
      }
    }
  }
}

}  // namespace tavex::field_harvest::document

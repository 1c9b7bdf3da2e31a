// The model of one captured document: pages, the words on them, the values extracted from them,
// tables of those values and free metadata.
//
// Failures are std::runtime_error with a text of errors.h, and leave the contents as they were.
// A reference to a page, element, field or table holds until its list changes.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vel/document/element.h"
#include "vel/document/field.h"
#include "vel/document/page.h"
#include "vel/document/rectangle.h"
#include "vel/document/table.h"

namespace tavex::vel::document {

class Document {
 public:
  using Metadata = std::map<std::wstring, std::wstring>;

  bool operator==(const Document&) const = default;

  const std::wstring& getName() const { return name_; }
  void setName(std::wstring name) { name_ = std::move(name); }
  bool isValid() const { return true; }

  // Pages. Page i lies in slot i; adding it creates the slots below it unfilled.

  // Throws for a negative or taken index. A bad size throws too, but leaves the new slots.
  Page& addPage(int page_index, int width, int height);
  std::size_t getNumPages() const { return pages_.size(); }
  const std::vector<Page>& getPages() const { return pages_; }
  std::vector<Page>& getPages() { return pages_; }
  const Page& getPage(int position) const;
  Page& getPage(int position);

  // Metadata.

  void setMetadata(const std::wstring& key, const std::wstring& value) { metadata_[key] = value; }
  // Empty for an absent key.
  const std::wstring& getMetadata(const std::wstring& key) const;
  const Metadata& getAllMetadata() const { return metadata_; }
  void setAllMetadata(Metadata metadata) { metadata_ = std::move(metadata); }

  // Elements. An element's id is its position, unless setElements was given other ids.

  // The page must exist.
  Element& addElement(int page_index, const Rectangle& rectangle, std::wstring token);
  // Each element's page must be a slot.
  void setElements(std::vector<Element> elements);
  const std::vector<Element>& getElements() const { return elements_; }
  std::vector<Element>& getElements() { return elements_; }
  const Element& getElement(int position) const;
  Element& getElement(int position);
  // The position of the first element under the point, or -1. The page must exist.
  int getElement(int page_index, int x, int y) const;
  // Puts the elements into reading order and renumbers them.
  void sortElements();
  // Whether each has a page slot, a valid rectangle and a token.
  bool getAreAllElementsValid(bool allow_empty_tokens) const;

  // Fields. A field's id is its position. Table cells follow their fields through removal and
  // sorting, so remove fields here and not from the list that getFields() returns.

  // The page must exist, or be negative for a field that lies on no page.
  Field& addField(int page_index, const Rectangle& rectangle, std::wstring label,
                  std::wstring value, float confidence);
  // Renumbers the fields behind it and empties its table cells.
  void removeField(int id);
  // The same, in one step, for every field that `unwanted` picks.
  void removeFieldsIf(const std::function<bool(const Field&)>& unwanted);
  // Each field's page must be a slot and its id its position. Tables are left as they are.
  void setFields(std::vector<Field> fields);
  const std::vector<Field>& getFields() const { return fields_; }
  std::vector<Field>& getFields() { return fields_; }
  // The ids of the fields with exactly this label.
  std::vector<int> getFields(std::wstring_view label) const;
  // The first field with exactly this label, or null.
  const Field* findField(std::wstring_view label) const;
  Field* findField(std::wstring_view label);
  const Field& getField(int position) const;
  Field& getField(int position);
  // The position of the first field under the point, or -1. The page must exist.
  int getField(int page_index, int x, int y) const;
  // Whether its page is a slot and its rectangle valid.
  bool getIsFieldValid(const Field& field) const;
  // Orders the fields in rows from the top, each from the left, whatever their pages.
  void sortFields();

  // Tables.

  // The name must be new and not empty.
  Table& addTable(std::wstring name);
  void setTables(std::vector<Table> tables) { tables_ = std::move(tables); }
  const std::vector<Table>& getTables() const { return tables_; }
  std::vector<Table>& getTables() { return tables_; }
  bool existsTable(std::wstring_view name) const;
  const Table& getTable(std::wstring_view name) const;
  Table& getTable(std::wstring_view name);

  // Writes the legacy ISO 8859-1 export, which nothing reads back, and reports no failure. For
  // the interchange form see storage/serializer.h.
  void writeXml(const std::string& path) const;
  // Writes pages, fields and tables as plain text, for diagnosis.
  void dump(std::ostream& out) const;

 private:
  bool hasSlot(int page_index) const;
  void requirePage(int page_index) const;
  // Keeps the fields at the positions `order`, in that order.
  void rearrangeFields(std::span<const int> order);

  std::wstring name_;
  std::vector<Page> pages_;
  std::vector<Element> elements_;
  std::vector<Field> fields_;
  std::vector<Table> tables_;
  Metadata metadata_;
};

}  // namespace tavex::vel::document

/*
 * Keeps a document's pages, elements, fields and tables consistent with one another. Pages are
 * stored by index, and slots that were never filled may lie between them. A field's id is its
 * position in the list, and table cells refer to fields by position, so sorting and removing
 * fields both go through one routine that renumbers the fields and updates the tables. Lookups by
 * position or name throw on a bad argument, while searches by label or point report that nothing
 * was found.
 */
#include "vel/document/document.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "vel/document/conversions.h"
#include "vel/document/errors.h"
#include "vel/document/layout/line_creator.h"

namespace tavex::vel::document {
namespace {

auto& entryAt(auto& list, int position, const char* error) {
  if (!isPositionIn(position, list)) throw std::runtime_error(error);
  return list[position];
}

// The pointer leads into the list itself, so it must not be kept across a change to that list.
auto* firstOrNull(auto& list, const auto& matches) {
  const auto found = std::find_if(list.begin(), list.end(), matches);
  return found == list.end() ? nullptr : &*found;
}

auto* fieldLabelled(auto& fields, std::wstring_view label) {
  return firstOrNull(fields, [label](const Field& field) { return field.getLabel() == label; });
}

auto* tableNamed(auto& tables, std::wstring_view name) {
  return firstOrNull(tables, [name](const Table& table) { return table.getName() == name; });
}

auto& requireTable(auto& tables, std::wstring_view name) {
  auto* table = tableNamed(tables, name);
  if (table == nullptr) throw std::runtime_error(errors::kInvalidName);
  return *table;
}

// Where items overlap, the first in list order wins. Subtracting data() turns the pointer into a
// position; -1 means that no item is there.
int positionUnderPoint(const auto& items, int page_index, int x, int y) {
  const auto* item = firstOrNull(items, [&](const PageItem& candidate) {
    return candidate.getPageIndex() == page_index && candidate.getRectangle().contains(x, y);
  });
  return item == nullptr ? -1 : static_cast<int>(item - items.data());
}

// The positions of `fields` row by row. A row goes on while each field starts no lower than the
// centre of the one before it.
std::vector<int> orderInRows(const std::vector<Field>& fields) {
  const auto box = [&](int position) { return fields[position].getRectangle(); };
  std::vector<int> order(fields.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return box(a).top < box(b).top; });

  // Take A with top 0, centre 10 and left 100, B with top 8, centre 18 and left 10, and C with top
  // 30. B starts above A's centre and joins its row; C lies below B's centre and opens a new one.
  // The order is B, A, C.
  for (auto row = order.begin(); row != order.end();) {
    auto end = std::next(row);
    while (end != order.end() && box(*end).top <= box(*std::prev(end)).center().second) ++end;
    // Sorted by left edge only once the row's end is known, since the loop above relies on the
    // order by top.
    std::stable_sort(row, end, [&](int a, int b) { return box(a).left < box(b).left; });
    row = end;
  }
  return order;
}

}  // namespace

Page& Document::addPage(int page_index, int width, int height) {
  // Every lower index gets a slot, so a stray number must not ask for gigabytes.
  constexpr int kMaxPageIndex = 99999;
  if (page_index < 0 || page_index > kMaxPageIndex) {
    throw std::runtime_error(errors::kInvalidPageIndex);
  }
  // Adding page 3 to an empty document makes four slots, of which 0 to 2 stay unfilled until
  // addPage is called for them. A filled slot is refused below, so no page is overwritten.
  if (!hasSlot(page_index)) pages_.resize(static_cast<std::size_t>(page_index) + 1);
  Page& slot = pages_[page_index];
  if (!slot.isUnfilled()) throw std::runtime_error(errors::kInvalidPageIndex);
  return slot = Page(page_index, width, height);
}

const Page& Document::getPage(int position) const {
  return entryAt(pages_, position, errors::kInvalidPageIndex);
}

Page& Document::getPage(int position) {
  return entryAt(pages_, position, errors::kInvalidPageIndex);
}

bool Document::hasSlot(int page_index) const { return isPositionIn(page_index, pages_); }

// Stricter than hasSlot: getPage throws for an index beyond the slots, and the test here for a
// slot that addPage has only reserved.
void Document::requirePage(int page_index) const {
  if (getPage(page_index).isUnfilled()) throw std::runtime_error(errors::kInvalidPageIndex);
}

const std::wstring& Document::getMetadata(const std::wstring& key) const {
  // Static, because the function returns a reference that must outlive the call. An absent key
  // looks the same as an empty value.
  static const std::wstring kAbsent;
  const auto entry = metadata_.find(key);
  return entry == metadata_.end() ? kAbsent : entry->second;
}

Element& Document::addElement(int page_index, const Rectangle& rectangle, std::wstring token) {
  requirePage(page_index);
  return elements_.emplace_back(static_cast<int>(elements_.size()), page_index, rectangle,
                                std::move(token));
}

void Document::setElements(std::vector<Element> elements) {
  // All elements are checked before the assignment, so an exception leaves the old ones in place.
  for (const Element& element : elements) {
    if (!hasSlot(element.getPageIndex())) throw std::runtime_error(errors::kInvalidElement);
  }
  elements_ = std::move(elements);
}

const Element& Document::getElement(int position) const {
  return entryAt(elements_, position, errors::kInvalidId);
}

Element& Document::getElement(int position) {
  return entryAt(elements_, position, errors::kInvalidId);
}

int Document::getElement(int page_index, int x, int y) const {
  requirePage(page_index);
  return positionUnderPoint(elements_, page_index, x, y);
}

void Document::sortElements() {
  std::vector<Element> sorted;
  sorted.reserve(elements_.size());
  // The lines must name each position exactly once: an element left out would be lost, and one
  // named twice would be moved from twice. The id is set before the move, so that it matches the
  // new position.
  for (const auto& line : LineCreator().getLineIndices(*this)) {
    for (const std::size_t position : line) {
      elements_[position].id_ = static_cast<int>(sorted.size());
      sorted.push_back(std::move(elements_[position]));
    }
  }
  elements_ = std::move(sorted);
}

bool Document::getAreAllElementsValid(bool allow_empty_tokens) const {
  return std::all_of(elements_.begin(), elements_.end(), [&](const Element& element) {
    return hasSlot(element.getPageIndex()) && element.getRectangle().isValid() &&
           (allow_empty_tokens || !element.getToken().empty());
  });
}

Field& Document::addField(int page_index, const Rectangle& rectangle, std::wstring label,
                          std::wstring value, float confidence) {
  // A negative index marks a field that lies on no page, and needs none to exist. The returned
  // reference holds only until fields are next added, removed or sorted.
  if (page_index >= 0) requirePage(page_index);
  return fields_.emplace_back(static_cast<int>(fields_.size()), page_index, rectangle,
                              std::move(label), std::move(value), confidence, 0.0f);
}

void Document::removeField(int id) {
  // The id is used as a position, and the comparison below makes sure that the two still agree
  // before anything is removed.
  const Field& doomed = getField(id);
  if (doomed.getId() != id) throw std::runtime_error(errors::kInvalidId);
  removeFieldsIf([&doomed](const Field& field) { return &field == &doomed; });
}

void Document::removeFieldsIf(const std::function<bool(const Field&)>& unwanted) {
  // Collecting the positions first means that `unwanted` sees all fields in their old places, so
  // it may compare addresses, as removeField does.
  std::vector<int> kept;
  for (int position = 0; position < std::ssize(fields_); ++position) {
    if (!unwanted(fields_[position])) kept.push_back(position);
  }
  rearrangeFields(kept);
}

void Document::setFields(std::vector<Field> fields) {
  // Unlike addField, this refuses a field without a page. Ids must already equal the positions,
  // because lookups use one for the other.
  for (int position = 0; position < std::ssize(fields); ++position) {
    const Field& field = fields[position];
    if (!hasSlot(field.getPageIndex()) || field.getId() != position) {
      throw std::runtime_error(errors::kInvalidField);
    }
  }
  fields_ = std::move(fields);
}

std::vector<int> Document::getFields(std::wstring_view label) const {
  std::vector<int> ids;
  for (const Field& field : fields_) {
    if (field.getLabel() == label) ids.push_back(field.getId());
  }
  return ids;
}

const Field* Document::findField(std::wstring_view label) const {
  return fieldLabelled(fields_, label);
}

Field* Document::findField(std::wstring_view label) { return fieldLabelled(fields_, label); }

const Field& Document::getField(int position) const {
  return entryAt(fields_, position, errors::kInvalidId);
}

Field& Document::getField(int position) { return entryAt(fields_, position, errors::kInvalidId); }

int Document::getField(int page_index, int x, int y) const {
  requirePage(page_index);
  return positionUnderPoint(fields_, page_index, x, y);
}

bool Document::getIsFieldValid(const Field& field) const {
  return hasSlot(field.getPageIndex()) && field.getRectangle().isValid();
}

void Document::sortFields() { rearrangeFields(orderInRows(fields_)); }

// `order` lists old positions in their new sequence, each at most once; a field left out is
// removed. With three fields and the order 2, 0, the old positions 0, 1 and 2 map to 1, kEmptyCell
// and 0. The tables get this map last, so that their cells follow the moved fields and those of
// removed fields become empty.
void Document::rearrangeFields(std::span<const int> order) {
  std::vector<int> new_positions(fields_.size(), Table::kEmptyCell);
  std::vector<Field> arranged;
  arranged.reserve(order.size());
  for (const int position : order) {
    new_positions[position] = fields_[position].id_ = static_cast<int>(arranged.size());
    arranged.push_back(std::move(fields_[position]));
  }
  fields_ = std::move(arranged);
  for (Table& table : tables_) table.remapCells(new_positions);
}

Table& Document::addTable(std::wstring name) {
  // Tables are found by name and the first match wins, so a second one of the same name could not
  // be reached.
  if (existsTable(name)) throw std::runtime_error(errors::kInvalidName);
  return tables_.emplace_back(std::move(name));
}

bool Document::existsTable(std::wstring_view name) const {
  return tableNamed(tables_, name) != nullptr;
}

const Table& Document::getTable(std::wstring_view name) const {
  return requireTable(tables_, name);
}

Table& Document::getTable(std::wstring_view name) { return requireTable(tables_, name); }

}  // namespace tavex::vel::document

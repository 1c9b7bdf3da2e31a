/*
 * Holds a document's fields, pages and images for readers on several threads. List getters that
 * can change copy out under the object's own lock, so a caller walks a snapshot while others add
 * or remove. A document builds its fields once, from its type, and puts its ID on pages as it
 * takes them.
 */
#include "webshellplugin/standin/documents.h"

#include <algorithm>

namespace webshell::standin {

std::optional<host::Value> Field::tag() const { return std::nullopt; }

std::optional<host::Value> Field::errorDescription() const {
  std::lock_guard lock(mutex_);
  return errorDescription_;
}

std::optional<host::Value> Field::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

bool Field::valid() const {
  std::lock_guard lock(mutex_);
  return valid_;
}

void Field::updateFieldProperties(std::optional<host::Value> value, bool isValid,
                                  std::optional<host::Value> errorDescription) {
  // All three change under one lock. Each is replaced even by nothing, so an update without an
  // error description clears the earlier one.
  std::lock_guard lock(mutex_);
  value_ = std::move(value);
  valid_ = isValid;
  errorDescription_ = std::move(errorDescription);
}

std::optional<std::string> Page::documentID() const {
  std::lock_guard lock(mutex_);
  return documentID_;
}

int Page::side() const {
  std::lock_guard lock(mutex_);
  return side_;
}

void Page::setSide(int side) {
  std::lock_guard lock(mutex_);
  side_ = side;
}

std::vector<std::shared_ptr<kit::tvxQAFImage>> Page::images() const {
  std::lock_guard lock(mutex_);
  return images_;
}

// The kit keeps a repeated image twice.
void Page::addImage(std::shared_ptr<kit::tvxQAFImage> image) {
  if (!image) return;
  std::lock_guard lock(mutex_);
  images_.push_back(std::move(image));
}

void Page::removeImage(const std::string& imageID) {
  std::lock_guard lock(mutex_);
  // Removes each entry with this ID, so an image added twice goes in one call; an unknown ID
  // changes nothing.
  std::erase_if(images_, [&](const auto& image) { return image->getImageID() == imageID; });
}

void Page::setDocumentID(std::string documentID) {
  std::lock_guard lock(mutex_);
  documentID_ = std::move(documentID);
}

namespace {

std::vector<std::shared_ptr<kit::tvxQAHField>> fieldsOf(const kit::tvxQAHDocumentType* type) {
  std::vector<std::shared_ptr<kit::tvxQAHField>> fields;
  // A document without a type is allowed and simply has no fields.
  if (!type) return fields;
  for (const auto& fieldType : type->fieldTypes)
    fields.push_back(std::make_shared<Field>(fieldType));
  return fields;
}

}  // namespace

// The fields are built from the member, since the parameter has been moved from by then. This
// relies on documentType_ being declared before fields_ in the class.
Document::Document(std::shared_ptr<const kit::tvxQAHDocumentType> documentType,
                   std::string documentID)
    : documentType_(std::move(documentType)),
      documentID_(std::move(documentID)),
      fields_(fieldsOf(documentType_.get())) {}

std::vector<std::shared_ptr<kit::tvxQAHPage>> Document::pages() const {
  std::lock_guard lock(mutex_);
  return pages_;
}

void Document::addPage(std::shared_ptr<kit::tvxQAHPage> page) {
  if (!page) return;
  // Done before this document's lock is taken, so the page's lock and the document's are not
  // nested. A page of another class is still added, but gets no ID here.
  if (auto* ours = dynamic_cast<Page*>(page.get())) ours->setDocumentID(documentID_);
  std::lock_guard lock(mutex_);
  pages_.push_back(std::move(page));
}

void Document::removePage(const std::string& pageID) {
  // The removed page keeps the document ID it was given.
  std::lock_guard lock(mutex_);
  std::erase_if(pages_, [&](const auto& page) { return page->pageID() == pageID; });
}

}  // namespace webshell::standin

// The stand-in kit's working document model. Documents, fields and pages keep what they are told
// under a lock each, since a capture server reads a document on a kit thread. IDs are UUID texts;
// a document made without an ID gets one.
//
// Defaults: a new document type has no names or version, orientation 0, zero size, no profiles
// and no source server; a document has no transaction ID and one field per field type of its
// type, in order, without value, tag or error description and not valid; a page is a front
// page of sheet 0 at image index 0, without a document until one takes it.
#pragma once

#include <mutex>

#include "webshellplugin/kit/documents.h"

namespace webshell::standin {

class Field : public kit::tvxQAHField {
 public:
  explicit Field(std::shared_ptr<const kit::tvxQAHFieldType> fieldType)
      : fieldType_(std::move(fieldType)) {}
  std::shared_ptr<const kit::tvxQAHFieldType> fieldType() const override { return fieldType_; }
  std::optional<host::Value> tag() const override;
  std::optional<host::Value> errorDescription() const override;
  std::optional<host::Value> value() const override;
  bool valid() const override;
  void updateFieldProperties(std::optional<host::Value> value, bool isValid,
                             std::optional<host::Value> errorDescription) override;

 private:
  const std::shared_ptr<const kit::tvxQAHFieldType> fieldType_;
  mutable std::mutex mutex_;
  std::optional<host::Value> value_, errorDescription_;
  bool valid_ = false;
};

class Page : public kit::tvxQAHPage {
 public:
  explicit Page(std::string pageID) : pageID_(std::move(pageID)) {}
  std::string pageID() const override { return pageID_; }
  int sheetID() const override { return 0; }
  std::optional<std::string> documentID() const override;
  int currentImageIndex() const override { return 0; }
  int side() const override;
  void setSide(int side) override;
  std::vector<std::shared_ptr<kit::tvxQAFImage>> images() const override;
  void addImage(std::shared_ptr<kit::tvxQAFImage> image) override;
  void removeImage(const std::string& imageID) override;

  void setDocumentID(std::string documentID);

 private:
  const std::string pageID_;
  mutable std::mutex mutex_;
  std::optional<std::string> documentID_;
  int side_ = kit::kPageFront;
  std::vector<std::shared_ptr<kit::tvxQAFImage>> images_;
};

class Document : public kit::tvxQAHDocument {
 public:
  Document(std::shared_ptr<const kit::tvxQAHDocumentType> documentType, std::string documentID);
  std::string documentID() const override { return documentID_; }
  std::optional<std::string> transactionID() const override { return std::nullopt; }
  std::shared_ptr<const kit::tvxQAHDocumentType> documentType() const override {
    return documentType_;
  }
  std::vector<std::shared_ptr<kit::tvxQAHField>> fields() const override { return fields_; }
  std::vector<std::shared_ptr<kit::tvxQAHPage>> pages() const override;
  void addPage(std::shared_ptr<kit::tvxQAHPage> page) override;
  void removePage(const std::string& pageID) override;

 private:
  const std::shared_ptr<const kit::tvxQAHDocumentType> documentType_;
  const std::string documentID_;
  const std::vector<std::shared_ptr<kit::tvxQAHField>> fields_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<kit::tvxQAHPage>> pages_;
};

}  // namespace webshell::standin

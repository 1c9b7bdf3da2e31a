// The capture kit's document model: field types and document types, and the documents and pages
// built from them. Field types and document types are property holders; documents, their fields
// and pages are the kit's objects, which assign their own IDs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/kit/profiles.h"

namespace webshell::kit {

// Data types of a field, in the kit's order.
enum FieldDataType : int { STRING, INT, FLOAT, BOOL, DATE, EMAIL, URL };

// Values the page sent are kept as sent; none where nothing was given.
class tvxQAHFieldType {
 public:
  std::optional<host::Value> name, displayName, label;
  bool required = false;
  int dataType = STRING;
  bool hidden = false;
  bool readOnly = false;
  std::optional<host::Value> options;
  bool forceMatch = false;
  std::optional<host::Value> min, max, defaultValue, customTag;
};

using FieldTypes = std::vector<std::shared_ptr<const tvxQAHFieldType>>;

class tvxQAHDocumentType {
 public:
  std::optional<std::string> typeName, displayName, version;
  FieldTypes fieldTypes;
  int docOrientation = 0;  // 0 along the long edge, 1 along the short one
  float docWidth = 0, docHeight = 0;
  std::shared_ptr<const tvxQAFImagePerfectionProfile> imagePerfectionProfile;
  std::shared_ptr<const tvxQAFBasicSettingsProfile> basicSettingsProfile;
  int sourceServer = 0;  // 1 a WBN server, 2 a VRL server, else none
};

class tvxQAHField {
 public:
  virtual ~tvxQAHField() = default;
  virtual std::shared_ptr<const tvxQAHFieldType> fieldType() const = 0;
  virtual std::optional<host::Value> tag() const = 0;
  virtual std::optional<host::Value> errorDescription() const = 0;
  virtual std::optional<host::Value> value() const = 0;
  virtual bool valid() const = 0;
  virtual void updateFieldProperties(std::optional<host::Value> value, bool isValid,
                                     std::optional<host::Value> errorDescription) = 0;
};

// Sides of a page: 0 the front; any other value reads as the back.
constexpr int kPageFront = 0;
constexpr int kPageBack = 1;

class tvxQAHPage {
 public:
  virtual ~tvxQAHPage() = default;
  virtual std::string pageID() const = 0;
  virtual int sheetID() const = 0;
  virtual std::optional<std::string> documentID() const = 0;
  virtual int currentImageIndex() const = 0;
  virtual int side() const = 0;
  virtual void setSide(int side) = 0;
  virtual std::vector<std::shared_ptr<tvxQAFImage>> images() const = 0;
  virtual void addImage(std::shared_ptr<tvxQAFImage> image) = 0;
  virtual void removeImage(const std::string& imageID) = 0;
};

class tvxQAHDocument {
 public:
  virtual ~tvxQAHDocument() = default;
  virtual std::string documentID() const = 0;
  virtual std::optional<std::string> transactionID() const = 0;
  virtual std::shared_ptr<const tvxQAHDocumentType> documentType() const = 0;
  virtual std::vector<std::shared_ptr<tvxQAHField>> fields() const = 0;
  virtual std::vector<std::shared_ptr<tvxQAHPage>> pages() const = 0;
  // The page itself, shared with whoever else holds it.
  virtual void addPage(std::shared_ptr<tvxQAHPage> page) = 0;
  virtual void removePage(const std::string& pageID) = 0;
};

}  // namespace webshell::kit

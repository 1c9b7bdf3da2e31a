// The document-type family: types built from the page's field-type dictionaries or fetched from
// a capture server, kept in one store by type name, listed, described and deleted. The store is
// locked, since a capture server adds fetched types from a kit thread.
#pragma once

#include <memory>
#include <string_view>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/keyed_store.h"
#include "webshellplugin/kit/documents.h"

namespace webshell::bridge {

class Services;

class tvxPGDocumentType : public ActionTarget {
 public:
  explicit tvxPGDocumentType(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  // Stores the type under its name, replacing a type of that name.
  void addObjectToArray(std::shared_ptr<kit::tvxQAHDocumentType> documentType);
  std::shared_ptr<kit::tvxQAHDocumentType> getDocumentTypeWithTypeName(std::string_view name) const;

  void createDocumentType(const host::Command& command);
  void deleteDocumentTypes(const host::Command& command);
  void removeAllDocumentTypes(const host::Command& command);
  void getDocumentTypes(const host::Command& command);
  void getProperties(const host::Command& command);

 private:
  // "UserCreated_DocumentTypeObject_" and a number below 10,000 that no stored type has.
  std::string freeTypeName();

  Services& services_;
  DelegateRef delegate_;
  KeyedStore<kit::tvxQAHDocumentType> documentTypes_;
};

}  // namespace webshell::bridge

// The document family: documents made from stored document types, with their fields' values
// and their pages, kept in one store by document ID, where a capture server finds the documents
// it submits. Main thread only; the store is the locked keyed store all the same.
#pragma once

#include <memory>
#include <string_view>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/keyed_store.h"
#include "webshellplugin/kit/documents.h"

namespace webshell::bridge {

class Services;

class tvxPGDocument : public ActionTarget {
 public:
  explicit tvxPGDocument(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  std::shared_ptr<kit::tvxQAHDocument> getDocumentWithId(std::string_view documentID) const;
  host::Dictionary getPropertiesOfDocument(const kit::tvxQAHDocument& document) const;
  // A random UUID, upper-case 8-4-4-4-12.
  std::string getUUID() const;

  void createDocumentWithDocumentType(const host::Command& command);
  void createDocumentWithDocumentTypeAndId(const host::Command& command);
  void updateFields(const host::Command& command);
  void addPage(const host::Command& command);
  void removePage(const host::Command& command);
  void deleteDocuments(const host::Command& command);
  void removeAllDocuments(const host::Command& command);
  void getDocumentIds(const host::Command& command);
  void getProperties(const host::Command& command);

 private:
  void createFromType(const host::Command& command, const std::string& typeName,
                      std::optional<std::string> documentID);
  void changePages(const host::Command& command, bool add);

  Services& services_;
  DelegateRef delegate_;
  KeyedStore<kit::tvxQAHDocument> documents_;
};

}  // namespace webshell::bridge

// The page family: pages of a side and stored images, kept in one store by page ID. Documents
// take pages from here and describe them with this family's page dictionary. Main thread only;
// the store is the locked keyed store all the same.
#pragma once

#include <memory>
#include <string_view>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/keyed_store.h"
#include "webshellplugin/kit/documents.h"

namespace webshell::bridge {

class Services;

class tvxPGPage : public ActionTarget {
 public:
  explicit tvxPGPage(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  std::shared_ptr<kit::tvxQAHPage> getPageWithPageId(std::string_view pageID) const;
  // "pageID", "sheetID", "documentID", "currentImageIndex", "side" and "images", whose
  // image-properties dictionaries are taken from the image store by each image's ID.
  host::Dictionary getPropertiesOfPage(const kit::tvxQAHPage& page) const;

  void createPageObject(const host::Command& command);
  void addImage(const host::Command& command);
  void removeImage(const host::Command& command);
  void deletePages(const host::Command& command);
  void getPageIds(const host::Command& command);
  void removeAllPages(const host::Command& command);
  void getProperties(const host::Command& command);
  void setProperties(const host::Command& command);

 private:
  void changeImages(const host::Command& command, bool add);

  Services& services_;
  DelegateRef delegate_;
  KeyedStore<kit::tvxQAHPage> pages_;
};

}  // namespace webshell::bridge

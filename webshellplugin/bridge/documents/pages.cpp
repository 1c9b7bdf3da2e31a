#include "webshellplugin/bridge/documents/pages.h"

#include <algorithm>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGPage> kMethods[] = {
    {"createPageObject", &tvxPGPage::createPageObject},
    {"addImage", &tvxPGPage::addImage},
    {"removeImage", &tvxPGPage::removeImage},
    {"deletePages", &tvxPGPage::deletePages},
    {"getPageIds", &tvxPGPage::getPageIds},
    {"removeAllPages", &tvxPGPage::removeAllPages},
    {"getProperties", &tvxPGPage::getProperties},
    {"setProperties", &tvxPGPage::setProperties},
};

constexpr std::string_view kPageOrImageUnknown =
    "The page id or image id is not exist in our records.";
constexpr std::string_view kPageUnknown = "The page id you have sent is not exist in our records.";

}  // namespace

bool tvxPGPage::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGPage>(*this, kMethods, method, command);
}

std::shared_ptr<kit::tvxQAHPage> tvxPGPage::getPageWithPageId(std::string_view pageID) const {
  return pages_.get(pageID);
}

host::Dictionary tvxPGPage::getPropertiesOfPage(const kit::tvxQAHPage& page) const {
  const tvxImageArray& store = services_.imageArray();
  host::Array images;
  for (const auto& image : page.images()) {
    images.emplace_back(store.getImagePropertiesWithID(image->getImageID()));
  }
  host::Dictionary dictionary{
      {"pageID", page.pageID()},
      {"sheetID", page.sheetID()},
      {"currentImageIndex", page.currentImageIndex()},
      {"side", page.side() == kit::kPageFront ? "FRONT" : "BACK"},
      {"images", std::move(images)},
  };
  if (std::optional<std::string> documentID = page.documentID())
    dictionary.emplace("documentID", std::move(*documentID));
  return dictionary;
}

// Never fails; a side that is not "BACK" or "FRONT" in any case, or no text, keeps the kit's.
void tvxPGPage::createPageObject(const host::Command& command) {
  std::shared_ptr<kit::tvxQAHPage> page = services_.environment().newPage();
  if (const std::string* side = firstString(*command)) {
    if (equalsIgnoringCase(*side, "BACK")) page->setSide(kit::kPageBack);
    if (equalsIgnoringCase(*side, "FRONT")) page->setSide(kit::kPageFront);
  }
  host::Dictionary answer = getPropertiesOfPage(*page);
  const std::string pageID = page->pageID();
  pages_.put(pageID, std::move(page));
  delegate_.success(std::move(answer), command->callbackId);
}

void tvxPGPage::addImage(const host::Command& command) { changeImages(command, true); }
void tvxPGPage::removeImage(const host::Command& command) { changeImages(command, false); }

void tvxPGPage::changeImages(const host::Command& command, bool add) {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* pageID = argument ? stringEntry(*argument, "pageID") : nullptr;
  const std::string* imageID = argument ? stringEntry(*argument, "imageID") : nullptr;
  if (!pageID || !imageID)
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::shared_ptr<kit::tvxQAHPage> page = getPageWithPageId(*pageID);
  std::shared_ptr<kit::tvxQAFImage> image = services_.imageArray().getImageObjectWithID(*imageID);
  if (!page || !image) return sendFailureText(delegate_, kPageOrImageUnknown, command->callbackId);
  if (add) {
    page->addImage(std::move(image));
  } else {
    page->removeImage(*imageID);
  }
  delegate_.success(getPropertiesOfPage(*page), command->callbackId);
}

void tvxPGPage::deletePages(const host::Command& command) {
  const host::Array* pageIDs = firstArray(*command);
  const bool texts = pageIDs && std::all_of(pageIDs->begin(), pageIDs->end(),
                                            [](const host::Value& id) { return id.isString(); });
  if (!texts) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  for (const host::Value& pageID : *pageIDs) pages_.remove(*pageID.asString());
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGPage::getPageIds(const host::Command& command) {
  host::Array pageIDs;
  for (std::string& pageID : pages_.ids()) pageIDs.emplace_back(std::move(pageID));
  delegate_.success(std::move(pageIDs), command->callbackId);
}

void tvxPGPage::removeAllPages(const host::Command& command) {
  pages_.clear();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGPage::getProperties(const host::Command& command) {
  const std::string* pageID = firstString(*command);
  if (!pageID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::shared_ptr<kit::tvxQAHPage> page = getPageWithPageId(*pageID);
  if (!page) return sendFailureText(delegate_, kPageUnknown, command->callbackId);
  delegate_.success(getPropertiesOfPage(*page), command->callbackId);
}

// Unlike creation, every side but "BACK" sets the front.
void tvxPGPage::setProperties(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const std::string* pageID = argument ? stringEntry(*argument, "pageID") : nullptr;
  const std::string* side = argument ? stringEntry(*argument, "side") : nullptr;
  if (!pageID || !side)
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::shared_ptr<kit::tvxQAHPage> page = getPageWithPageId(*pageID);
  if (!page) return sendFailureText(delegate_, kPageUnknown, command->callbackId);
  page->setSide(equalsIgnoringCase(*side, "BACK") ? kit::kPageBack : kit::kPageFront);
  delegate_.success(getPropertiesOfPage(*page), command->callbackId);
}

}  // namespace webshell::bridge

#include "webshellplugin/bridge/services.h"

#include "webshellplugin/platform/files.h"

#include "webshellplugin/bridge/documents/document_types.h"
#include "webshellplugin/bridge/documents/documents.h"
#include "webshellplugin/bridge/documents/pages.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/extraction/on_device_extraction.h"
#include "webshellplugin/bridge/extraction/quick_extractor.h"
#include "webshellplugin/bridge/glare/glare_remover.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/nfc/nfc_reader.h"
#include "webshellplugin/bridge/servers/capture_server.h"
#include "webshellplugin/bridge/servers/project_providers.h"
#include "webshellplugin/bridge/servers/server_extractor.h"
#include "webshellplugin/bridge/statistics/app_statistics.h"
#include "webshellplugin/bridge/utilities/utilities.h"

namespace webshell::bridge {

// The writers' folder is had as the services start. Where it cannot be, the writers that the kit
// fills cannot write, and each that is refused says why in the trace channel: it is off as the
// services start, so a line then would never be read.
Services::Services(kit::Environment& environment) : environment_(environment) {
  std::string problem;
  writersFolder_ = platform::WritersFolder::open(platform().paths().temporary(),
                                                 platform().paths().documents(), problem);
  writersFolder_.onRefusedWriter([this](const std::string& why) {
    logging().log("The plugin's writers cannot write: " + why +
                  ". The application's temporary folder must be on Documents' volume and outside "
                  "Documents.");
  });
}
// The visits under way on other threads end first, and no other begins; the writers that still wait
// for a path go next, and with them what their work holds of these objects; the objects then go,
// and with them the holds they keep, each removing the private files it made and letting its path
// go.
Services::~Services() {
  presence_->end();
  tvxHelperMethods::dropPathWriters(platform());
}

tvxPGLoggingInternal& Services::logging() {
  return get(logging_, [&] { return std::make_shared<tvxPGLoggingInternal>(environment_); });
}

tvxImageArray& Services::imageArray() {
  return get(imageArray_, [&] { return std::make_shared<tvxImageArray>(*this); });
}

tvxPGEngines& Services::engines() {
  return get(engines_, [&] { return tvxPGEngines::make(*this); });
}

tvxPGUtilities& Services::utilities() {
  return get(utilities_, [&] { return std::make_shared<tvxPGUtilities>(*this); });
}

template <typename T>
static std::shared_ptr<T> makeOver(Services& services) {
  return std::make_shared<T>(services);
}

tvxPGDocumentType& Services::documentTypes() {
  return get(documentTypes_, [&] { return makeOver<tvxPGDocumentType>(*this); });
}
tvxPGDocument& Services::documents() {
  return get(documents_, [&] { return makeOver<tvxPGDocument>(*this); });
}
tvxPGPage& Services::pages() {
  return get(pages_, [&] { return makeOver<tvxPGPage>(*this); });
}

tvxPGServerExtractor& Services::serverExtractor() {
  return get(serverExtractor_, [&] { return makeOver<tvxPGServerExtractor>(*this); });
}
tvxPGCaptureServer& Services::captureServer() {
  return get(captureServer_, [&] { return makeOver<tvxPGCaptureServer>(*this); });
}
tvxPGBundleCacheProvider& Services::bundleCache() {
  return get(bundleCache_, [&] { return makeOver<tvxPGBundleCacheProvider>(*this); });
}
tvxPGLocalProjectProvider& Services::localProjectProvider() {
  return get(localProjectProvider_, [&] { return makeOver<tvxPGLocalProjectProvider>(*this); });
}
tvxPGServerProjectProvider& Services::serverProjectProvider() {
  return get(serverProjectProvider_, [&] { return makeOver<tvxPGServerProjectProvider>(*this); });
}
tvxPGOnDeviceIdExtraction& Services::onDeviceExtraction() {
  return get(onDeviceExtraction_, [&] { return tvxPGOnDeviceIdExtraction::make(*this); });
}
tvxPGQuickExtractor& Services::quickExtractor() {
  return get(quickExtractor_, [&] { return makeOver<tvxPGQuickExtractor>(*this); });
}
tvxPGAppStatistics& Services::appStatistics() {
  return get(appStatistics_, [&] { return makeOver<tvxPGAppStatistics>(*this); });
}
tvxPGNFCReader& Services::nfcReader() {
  return get(nfcReader_, [&] { return makeOver<tvxPGNFCReader>(*this); });
}
tvxPGGlareRemover& Services::glareRemover() {
  return get(glareRemover_, [&] { return makeOver<tvxPGGlareRemover>(*this); });
}

}  // namespace webshell::bridge

// The plugin's shared objects, one of each, made on first use and kept as long as the services.
// A host keeps one `Services` for the life of the process; each test makes its own. When the
// services go, the writers they left waiting for a path go unrun and the holds they keep go with
// them: every private file of their writers is gone, and the path is free. What goes with them
// answers nothing and starts nothing: the page they answered may have gone before them. Their
// background blocks, and the handlers and delegates through which the kit answers them, run in a
// visit of their presence and do nothing once they have begun to go.
//
// Their going waits for the visits under way on other threads: a block or a kit handler while it
// runs, its answers' delivery by the host included, and every kit call that a block makes in its
// visit, such as the image store's file writes and reads or the statistics store's writes, purges,
// exports and changes. Only a processing start, a quick analysis, a quick extraction and a chip
// read or check leave their visit while inside the kit, and are not waited for. So a host lets the
// services go only while no other kit call that may not return is under way, since their going
// lasts as long as the call; and never from a thread for which a delivery on another thread
// waits, since the going then waits for the delivery and neither ends.
#pragma once

#include <memory>
#include <mutex>

#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/kit/environment.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

class tvxPGLoggingInternal;
class tvxImageArray;
class tvxPGEngines;
class tvxPGUtilities;
class tvxPGDocumentType;
class tvxPGDocument;
class tvxPGPage;
class tvxPGServerExtractor;
class tvxPGCaptureServer;
class tvxPGBundleCacheProvider;
class tvxPGLocalProjectProvider;
class tvxPGServerProjectProvider;
class tvxPGOnDeviceIdExtraction;
class tvxPGQuickExtractor;
class tvxPGAppStatistics;
class tvxPGNFCReader;
class tvxPGGlareRemover;

class Services {
 public:
  explicit Services(kit::Environment& environment);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  kit::Environment& environment() const { return environment_; }
  platform::Platform& platform() const { return environment_.platform(); }
  // Whether the services are going, while what they left waiting is dropped.
  bool going() const { return presence_->ended(); }
  // Work on other threads that may outlast the services holds a visit of this while it touches
  // them. Their going waits for the visits of other threads, not for those of the thread that ends
  // them: work of theirs that ended them from inside, such as a host tearing them down from an
  // answer, would go on over what has gone, so a host lets them go from outside their work.
  const std::shared_ptr<Presence>& presence() const { return presence_; }
  // The folder in which the writers that the kit fills make their private files.
  const platform::WritersFolder& writersFolder() const { return writersFolder_; }

  tvxPGLoggingInternal& logging();
  tvxImageArray& imageArray();
  tvxPGEngines& engines();
  tvxPGUtilities& utilities();
  tvxPGDocumentType& documentTypes();
  tvxPGDocument& documents();
  tvxPGPage& pages();
  tvxPGServerExtractor& serverExtractor();
  tvxPGCaptureServer& captureServer();
  tvxPGBundleCacheProvider& bundleCache();
  tvxPGLocalProjectProvider& localProjectProvider();
  tvxPGServerProjectProvider& serverProjectProvider();
  tvxPGOnDeviceIdExtraction& onDeviceExtraction();
  tvxPGQuickExtractor& quickExtractor();
  tvxPGAppStatistics& appStatistics();
  tvxPGNFCReader& nfcReader();
  tvxPGGlareRemover& glareRemover();

 private:
  // Made once under its own guard, so that one shared object may make another.
  template <typename T>
  struct Lazy {
    std::once_flag once;
    std::shared_ptr<T> object;
  };
  template <typename T, typename Make>
  T& get(Lazy<T>& lazy, Make make) {
    std::call_once(lazy.once, [&] { lazy.object = make(); });
    return *lazy.object;
  }

  kit::Environment& environment_;
  std::shared_ptr<Presence> presence_ = std::make_shared<Presence>();
  platform::WritersFolder writersFolder_;
  Lazy<tvxPGLoggingInternal> logging_;
  Lazy<tvxImageArray> imageArray_;
  Lazy<tvxPGEngines> engines_;
  Lazy<tvxPGUtilities> utilities_;
  Lazy<tvxPGDocumentType> documentTypes_;
  Lazy<tvxPGDocument> documents_;
  Lazy<tvxPGPage> pages_;
  Lazy<tvxPGServerExtractor> serverExtractor_;
  Lazy<tvxPGCaptureServer> captureServer_;
  Lazy<tvxPGBundleCacheProvider> bundleCache_;
  Lazy<tvxPGLocalProjectProvider> localProjectProvider_;
  Lazy<tvxPGServerProjectProvider> serverProjectProvider_;
  Lazy<tvxPGOnDeviceIdExtraction> onDeviceExtraction_;
  Lazy<tvxPGQuickExtractor> quickExtractor_;
  Lazy<tvxPGAppStatistics> appStatistics_;
  Lazy<tvxPGNFCReader> nfcReader_;
  Lazy<tvxPGGlareRemover> glareRemover_;
};

}  // namespace webshell::bridge

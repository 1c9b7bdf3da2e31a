// The plugin's shared objects, one of each, made on first use and kept as long as the services.
// A host keeps one `Services` for the life of the process; each test makes its own. When the
// services go, the writers they left waiting for a path go unrun and the holds they keep go with
// them: every file they set aside is back at its path, and the path is free. What goes with them
// answers nothing and starts nothing: the page they answered may have gone before them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "webshellplugin/kit/environment.h"

namespace webshell::bridge {

// Whether the services are still there, for work on other threads that may outlast them. While a
// visit lives the services stay: they go only once the visits under way have ended, and none is
// granted once they have begun to go. Work that waits for the kit leaves its visit for the wait,
// so that the services may go meanwhile, and touches nothing of theirs on its return unless it is
// granted the visit again. The services never go from inside a visit of their own.
class Presence {
 public:
  class Visit {
   public:
    explicit Visit(std::shared_ptr<Presence> presence) : presence_(std::move(presence)) { enter(); }
    ~Visit() { leave(); }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

    explicit operator bool() const { return inside_; }
    // Runs `call` outside the visit; whether the visit is granted again as it returns or throws.
    template <typename Call>
    bool outside(Call&& call) {
      leave();
      try {
        std::forward<Call>(call)();
      } catch (...) {
        enter();
        throw;
      }
      return enter();
    }

   private:
    bool enter();
    void leave();

    std::shared_ptr<Presence> presence_;
    bool inside_ = false;
  };

  bool ended() const { return ended_.load(std::memory_order_acquire); }
  // Grants no visit from now on, and returns once the visits under way have ended.
  void end();

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  int visits_ = 0;
  std::atomic<bool> ended_ = false;
};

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
  const std::shared_ptr<Presence>& presence() const { return presence_; }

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

// The two project-provider families and the bundle cache family. A provider family holds the
// kit's local bundle provider or server provider, which it can make again over the cache; on-device
// extraction takes the provider it holds. Provider queries answer "eventRegistered" at once and,
// on a kit thread, the result event and "eventUnregistered", or the error's description alone.
// The cache answers at once. Actions run on the main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/kit/projects.h"

namespace webshell::bridge {

class Services;

class tvxPGBundleCacheProvider : public ActionTarget {
 public:
  explicit tvxPGBundleCacheProvider(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  std::shared_ptr<kit::TVXBundleCacheProvider> tvxBundleCacheProvider() const { return cache_; }

  void createBundleProjectProviderObject(const host::Command& command);
  void getLatestVersionForProject(const host::Command& command);
  void getProject(const host::Command& command);
  void getVariant(const host::Command& command);
  void cacheProject(const host::Command& command);
  void cacheVariant(const host::Command& command);

 private:
  void cacheBundle(const host::Command& command, bool variant);

  Services& services_;
  DelegateRef delegate_;
  std::shared_ptr<kit::TVXBundleCacheProvider> cache_;
  std::optional<std::string> bundlePath_;
};

class tvxPGLocalProjectProvider : public ActionTarget,
                                  public std::enable_shared_from_this<tvxPGLocalProjectProvider> {
 public:
  explicit tvxPGLocalProjectProvider(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  std::shared_ptr<kit::TVXLocalBundleProjectProvider> tvxLocalProvider() const { return provider_; }

  void createLocalProjectProviderObject(const host::Command& command);
  void useCacheProvider(const host::Command& command);
  void getHighestVersion(const host::Command& command);
  void getProject(const host::Command& command);
  void getVariant(const host::Command& command);

 private:
  Services& services_;
  DelegateRef delegate_;
  std::shared_ptr<kit::TVXLocalBundleProjectProvider> provider_;
  std::optional<std::string> localProviderPath_;
};

class tvxPGServerProjectProvider : public ActionTarget,
                                   public std::enable_shared_from_this<tvxPGServerProjectProvider> {
 public:
  explicit tvxPGServerProjectProvider(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  std::shared_ptr<kit::TVXServerProjectProvider> tvxServerProvider() const { return provider_; }

  void createServerProjectProviderObject(const host::Command& command);
  void setRequestTimeOut(const host::Command& command);
  void useCacheProvider(const host::Command& command);
  void getHighestVersion(const host::Command& command);
  void getProject(const host::Command& command);
  void getVariant(const host::Command& command);
  void loadAllVariantsForProject(const host::Command& command);
  void cancelloadAllVariants(const host::Command& command);

 private:
  Services& services_;
  DelegateRef delegate_;
  std::shared_ptr<kit::TVXServerProjectProvider> provider_;
  std::optional<std::string> serverUrl_;
};

}  // namespace webshell::bridge

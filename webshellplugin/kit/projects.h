// The capture kit's extraction projects: providers that find a project's versions, project and
// variant bundles on the device or on a server, and the cache of project bundles that both can
// sit on. Provider handlers are called later, once each, on a kit thread; the cache answers at
// once. Names and versions that the page leaves out are none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webshellplugin/kit/error_object.h"

namespace webshell::kit {

using Text = std::optional<std::string>;

class TVXProjectProvider {
 public:
  // A version or a path, or the error.
  using Handler = std::function<void(Text result, std::optional<ErrorObject> error)>;

  virtual ~TVXProjectProvider() = default;
  virtual void getHighestVersion(Text projectName, Text sdkVersion, Handler handler) = 0;
  virtual void getProject(Text projectName, Text version, Handler handler) = 0;
  virtual void getVariant(Text variantName, Text projectName, Text version, Handler handler) = 0;
};

class TVXLocalBundleProjectProvider : public TVXProjectProvider {};

class TVXServerProjectProvider : public TVXProjectProvider {
 public:
  virtual void loadAllVariantsForProject(
      Text projectName, std::function<void(std::optional<ErrorObject> error)> handler) = 0;
  virtual void cancelLoadAllVariants() = 0;
  virtual void setRequestTimeout(double seconds) = 0;
};

// A zipped project or variant bundle in a file.
class TVXZipBundle {
 public:
  virtual ~TVXZipBundle() = default;
  virtual std::string file() const = 0;
};

class TVXBundleCacheProvider {
 public:
  virtual ~TVXBundleCacheProvider() = default;
  virtual Text latestVersionForProject(Text projectName) = 0;
  virtual Text getProjectWithName(Text projectName, Text version) = 0;
  virtual Text getVariantWithName(Text variantName, Text projectName, Text version) = 0;
  // The cached bundle's path, or none; `error` is set on failure.
  virtual Text cacheProjectWithName(Text projectName, std::shared_ptr<TVXZipBundle> bundle,
                                    Text version, std::optional<ErrorObject>& error) = 0;
  virtual Text cacheVariantWithName(Text variantName, Text projectName,
                                    std::shared_ptr<TVXZipBundle> bundle, Text version,
                                    std::optional<ErrorObject>& error) = 0;
};

}  // namespace webshell::kit

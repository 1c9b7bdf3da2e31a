// The stand-in kit's working project bundles on folders. Our layout, in a provider's folder and
// in the cache alike: a project's bundle is the folder NAME/VERSION/, a variant's the folder
// NAME/VERSION/VARIANT/. Versions order by their dotted numbers ("1.10" above "1.9"); a lookup
// without a version takes the highest. Names are single folder names: empty ones, "." , ".." and
// ones holding "/" find nothing and cache nothing, and a folder that a link leads out of the
// provider's or the cache's folder names nothing.
//
// The cache copies a zip bundle's file into the bundle folder as "bundle.zip". Made without a
// path, it keeps its folders under Documents/ProjectBundleCache; a local provider made without a
// path looks in the bundle's "Projects" folder. Provider handlers run on the scripted kit thread.
#pragma once

#include "webshellplugin/kit/projects.h"

namespace webshell::standin {

struct Scripts;

class ZipBundle : public kit::TVXZipBundle {
 public:
  explicit ZipBundle(std::string file) : file_(std::move(file)) {}
  std::string file() const override { return file_; }

 private:
  const std::string file_;
};

class BundleCache : public kit::TVXBundleCacheProvider {
 public:
  explicit BundleCache(std::string root) : root_(std::move(root)) {}
  kit::Text latestVersionForProject(kit::Text projectName) override;
  kit::Text getProjectWithName(kit::Text projectName, kit::Text version) override;
  kit::Text getVariantWithName(kit::Text variantName, kit::Text projectName,
                               kit::Text version) override;
  kit::Text cacheProjectWithName(kit::Text projectName, std::shared_ptr<kit::TVXZipBundle> bundle,
                                 kit::Text version,
                                 std::optional<kit::ErrorObject>& error) override;
  kit::Text cacheVariantWithName(kit::Text variantName, kit::Text projectName,
                                 std::shared_ptr<kit::TVXZipBundle> bundle, kit::Text version,
                                 std::optional<kit::ErrorObject>& error) override;
  const std::string& root() const { return root_; }

 private:
  kit::Text cache(const std::string& folder, const kit::TVXZipBundle* bundle,
                  std::optional<kit::ErrorObject>& error);
  const std::string root_;
};

class LocalBundleProvider : public kit::TVXLocalBundleProjectProvider {
 public:
  // The folders are searched in order: the provider's own, then the cache's.
  LocalBundleProvider(Scripts& scripts, std::vector<std::string> folders)
      : scripts_(scripts), folders_(std::move(folders)) {}
  void getHighestVersion(kit::Text projectName, kit::Text sdkVersion, Handler handler) override;
  void getProject(kit::Text projectName, kit::Text version, Handler handler) override;
  void getVariant(kit::Text variantName, kit::Text projectName, kit::Text version,
                  Handler handler) override;

 private:
  void answer(kit::Text found, Handler handler);
  Scripts& scripts_;
  const std::vector<std::string> folders_;
};

// -1, 0 or 1 as version `a` orders below, with or above `b`, by dotted numbers of any length.
int compareVersions(const std::string& a, const std::string& b);

}  // namespace webshell::standin

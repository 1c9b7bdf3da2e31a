#include "webshellplugin/standin/projects.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/kit_scripts.h"

namespace webshell::standin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBundleFileName = "bundle.zip";
constexpr std::size_t kCopyChunkBytes = std::size_t{1} << 16;

// Copies through a file of its own beside the target, which takes the target's place only once
// whole: a copy that fails leaves the bundle cached before it as it was.
bool copyWhole(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  platform::FileReplacement out(to);
  std::vector<char> chunk(kCopyChunkBytes);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && !out.write(std::string_view(chunk.data(), got))) return false;
  }
  return in.eof() && !in.bad() && out.commit();
}

bool isFolderName(const kit::Text& name) {
  return name && !name->empty() && *name != "." && *name != ".." &&
         name->find('/') == std::string::npos && name->find('\0') == std::string::npos;
}

// A folder that lies below `root` once links are followed: a link that leads out of the root
// names nothing.
bool isFolderBelow(const std::string& root, const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error) && platform::resolvedInside(path.string(), root);
}

// The highest version folder of a project under `root`; a version whose folder links out of the
// root is not counted, as `projectFolder` would not fetch it.
kit::Text highestVersion(const std::string& root, const std::string& projectName) {
  const fs::path project = fs::path(root) / projectName;
  if (!isFolderBelow(root, project)) return std::nullopt;
  kit::Text highest;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(project, error)) {
    if (!isFolderBelow(root, entry.path())) continue;
    const std::string version = entry.path().filename().string();
    if (!highest || compareVersions(version, *highest) > 0) highest = version;
  }
  return highest;
}

// The project's folder under `root`, of the version or else of the highest one.
kit::Text projectFolder(const std::string& root, const kit::Text& projectName,
                        const kit::Text& version) {
  if (!isFolderName(projectName)) return std::nullopt;
  const kit::Text chosen = version ? version : highestVersion(root, *projectName);
  if (!isFolderName(chosen)) return std::nullopt;
  const fs::path folder = fs::path(root) / *projectName / *chosen;
  return isFolderBelow(root, folder) ? kit::Text(folder.string()) : std::nullopt;
}

kit::Text variantFolder(const std::string& root, const kit::Text& variantName,
                        const kit::Text& projectName, const kit::Text& version) {
  const kit::Text project = projectFolder(root, projectName, version);
  if (!project || !isFolderName(variantName)) return std::nullopt;
  const fs::path folder = fs::path(*project) / *variantName;
  return isFolderBelow(root, folder) ? kit::Text(folder.string()) : std::nullopt;
}

// The highest of the folders that making `folder` would create, or nothing when it is there.
fs::path highestMissing(const fs::path& folder) {
  fs::path highest;
  std::error_code error;
  for (fs::path above = folder; !above.empty() && !fs::exists(fs::symlink_status(above, error));
       above = above.parent_path()) {
    highest = above;
    if (above == above.parent_path()) break;
  }
  return highest;
}

// Takes back the folders that a cache made from `highestMade` down to `folder`, so that a cache
// that failed leaves no version or variant behind. Only empty folders go.
void removeMadeFolders(const fs::path& folder, const fs::path& highestMade) {
  if (highestMade.empty()) return;
  std::error_code error;
  for (fs::path made = folder;; made = made.parent_path()) {
    if (!fs::remove(made, error) || made == highestMade) return;
  }
}

kit::ErrorObject errorOf(int code) {
  ErrorTable errors;
  return {code, errors.findErrDesc(code)};
}

// The digits of the dotted number that begins at `at`, without leading zeros, and `at` moved past
// its dot. Other characters count for nothing.
std::string versionNumber(const std::string& text, std::size_t& at) {
  std::string digits;
  for (; at < text.size() && text[at] != '.'; ++at) {
    if (text[at] < '0' || text[at] > '9') continue;
    if (digits.empty() && text[at] == '0') continue;
    digits += text[at];
  }
  if (at < text.size()) ++at;
  return digits;
}

}  // namespace

// Numbers of any length are compared by their digits: the one with more is greater, then the
// first digit that differs decides.
int compareVersions(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const std::string left = versionNumber(a, i), right = versionNumber(b, j);
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    if (const int order = left.compare(right); order != 0) return order < 0 ? -1 : 1;
  }
  return 0;
}

kit::Text BundleCache::latestVersionForProject(kit::Text projectName) {
  return isFolderName(projectName) ? highestVersion(root_, *projectName) : std::nullopt;
}

kit::Text BundleCache::getProjectWithName(kit::Text projectName, kit::Text version) {
  return projectFolder(root_, projectName, version);
}

kit::Text BundleCache::getVariantWithName(kit::Text variantName, kit::Text projectName,
                                          kit::Text version) {
  return variantFolder(root_, variantName, projectName, version);
}

kit::Text BundleCache::cache(const std::string& folder, const kit::TVXZipBundle* bundle,
                             std::optional<kit::ErrorObject>& error) {
  std::error_code failure;
  if (!bundle || !fs::is_regular_file(bundle->file(), failure)) {
    error = errorOf(kBundleUnreadable);
    return std::nullopt;
  }
  const fs::path highestMade = highestMissing(folder);
  const std::string cached = (fs::path(folder) / kBundleFileName).string();
  platform::createParentFolders(cached);
  if (!copyWhole(bundle->file(), cached)) {
    removeMadeFolders(folder, highestMade);
    error = errorOf(kBundleUnreadable);
    return std::nullopt;
  }
  return folder;
}

kit::Text BundleCache::cacheProjectWithName(kit::Text projectName,
                                            std::shared_ptr<kit::TVXZipBundle> bundle,
                                            kit::Text version,
                                            std::optional<kit::ErrorObject>& error) {
  if (!isFolderName(projectName) || !isFolderName(version)) {
    error = errorOf(kInvalidName);
    return std::nullopt;
  }
  return cache((fs::path(root_) / *projectName / *version).string(), bundle.get(), error);
}

kit::Text BundleCache::cacheVariantWithName(kit::Text variantName, kit::Text projectName,
                                            std::shared_ptr<kit::TVXZipBundle> bundle,
                                            kit::Text version,
                                            std::optional<kit::ErrorObject>& error) {
  if (!isFolderName(variantName) || !isFolderName(projectName) || !isFolderName(version)) {
    error = errorOf(kInvalidName);
    return std::nullopt;
  }
  return cache((fs::path(root_) / *projectName / *version / *variantName).string(), bundle.get(),
               error);
}

void LocalBundleProvider::answer(kit::Text found, Handler handler) {
  std::optional<kit::ErrorObject> error;
  if (!found) error = errorOf(kProjectNotFound);
  scripts_.thread.post(
      [handler = std::move(handler), found = std::move(found), error] { handler(found, error); });
}

void LocalBundleProvider::getHighestVersion(kit::Text projectName, kit::Text, Handler handler) {
  kit::Text highest;
  if (isFolderName(projectName)) {
    for (const std::string& folder : folders_) {
      const kit::Text version = highestVersion(folder, *projectName);
      if (version && (!highest || compareVersions(*version, *highest) > 0)) highest = version;
    }
  }
  answer(std::move(highest), std::move(handler));
}

void LocalBundleProvider::getProject(kit::Text projectName, kit::Text version, Handler handler) {
  kit::Text found;
  for (const std::string& folder : folders_) {
    if ((found = projectFolder(folder, projectName, version))) break;
  }
  answer(std::move(found), std::move(handler));
}

void LocalBundleProvider::getVariant(kit::Text variantName, kit::Text projectName,
                                     kit::Text version, Handler handler) {
  kit::Text found;
  for (const std::string& folder : folders_) {
    if ((found = variantFolder(folder, variantName, projectName, version))) break;
  }
  answer(std::move(found), std::move(handler));
}

}  // namespace webshell::standin

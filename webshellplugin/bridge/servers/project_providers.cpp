#include "webshellplugin/bridge/servers/project_providers.h"

#include <initializer_list>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

namespace {

constexpr std::string_view kCacheNotCreated = "BundleCacheProvider Object was not created";
constexpr std::string_view kLocalNotCreated = "LocalProjectProvider Object was not created";
constexpr std::string_view kServerNotCreated = "ServerProjectProvider Object was not created";
constexpr std::string_view kNoValidPath = "Unable to get valid path";

constexpr Method<tvxPGBundleCacheProvider> kCacheMethods[] = {
    {"createBundleProjectProviderObject",
     &tvxPGBundleCacheProvider::createBundleProjectProviderObject},
    {"getLatestVersionForProject", &tvxPGBundleCacheProvider::getLatestVersionForProject},
    {"getProject", &tvxPGBundleCacheProvider::getProject},
    {"getVariant", &tvxPGBundleCacheProvider::getVariant},
    {"cacheProject", &tvxPGBundleCacheProvider::cacheProject},
    {"cacheVariant", &tvxPGBundleCacheProvider::cacheVariant},
};

constexpr Method<tvxPGLocalProjectProvider> kLocalMethods[] = {
    {"createLocalProjectProviderObject",
     &tvxPGLocalProjectProvider::createLocalProjectProviderObject},
    {"useCacheProvider", &tvxPGLocalProjectProvider::useCacheProvider},
    {"getHighestVersion", &tvxPGLocalProjectProvider::getHighestVersion},
    {"getProject", &tvxPGLocalProjectProvider::getProject},
    {"getVariant", &tvxPGLocalProjectProvider::getVariant},
};

constexpr Method<tvxPGServerProjectProvider> kServerMethods[] = {
    {"createServerProjectProviderObject",
     &tvxPGServerProjectProvider::createServerProjectProviderObject},
    {"setRequestTimeOut", &tvxPGServerProjectProvider::setRequestTimeOut},
    {"useCacheProvider", &tvxPGServerProjectProvider::useCacheProvider},
    {"getHighestVersion", &tvxPGServerProjectProvider::getHighestVersion},
    {"getProject", &tvxPGServerProjectProvider::getProject},
    {"getVariant", &tvxPGServerProjectProvider::getVariant},
    {"loadAllVariantsForProject", &tvxPGServerProjectProvider::loadAllVariantsForProject},
    {"cancelloadAllVariants", &tvxPGServerProjectProvider::cancelloadAllVariants},
};

// A key's text, or none; a key of another kind counts as absent.
kit::Text textKey(const host::Dictionary& dictionary, std::string_view key) {
  const std::string* text = stringEntry(dictionary, key);
  return text ? kit::Text(*text) : std::nullopt;
}

// The first argument's text when it is one and not empty.
std::optional<std::string> givenPath(const host::InvokedCommand& command) {
  const std::string* text = firstString(command);
  return text && !text->empty() ? std::optional<std::string>(*text) : std::nullopt;
}

// The path resolved inside one of the folders; nothing when it leaves them all.
// The plugin's private folder for writers lies in the temporary folder, which on a device is
// below the folder that "/private/var" names: no page path leads there.
std::optional<std::string> insideFolders(const platform::AppPaths& paths, const std::string& path,
                                         std::initializer_list<std::string> folders) {
  if (platform::leadsIntoPrivateFolder(path, paths.temporary())) return std::nullopt;
  for (const std::string& folder : folders) {
    if (std::optional<std::string> inside = platform::resolvedInside(path, folder)) return inside;
  }
  return std::nullopt;
}

// The path resolved inside the app's own folders, Documents and the folder that "/private/var"
// names: a page keeps no cache there and takes no bundle from elsewhere.
std::optional<std::string> insideAppFolders(const platform::AppPaths& paths,
                                            const std::string& path) {
  return insideFolders(paths, path, {paths.documents(), paths.privateVar()});
}

// As `insideAppFolders`, or inside the app bundle, which ships projects: a provider over any
// other folder would list the device's folders to the page. A provider only reads, so Documents
// and the bundle themselves, where a page may keep its projects, are taken too, in their own
// spelling; the folder that "/private/var" names is the system's own on a device.
std::optional<std::string> inProjectFolders(const platform::AppPaths& paths,
                                            const std::string& path) {
  if (!path.empty() && path.front() == '/') {
    for (const std::string& folder : {paths.documents(), paths.bundle()}) {
      if (platform::sameFile(path, folder)) return folder;
    }
  }
  return insideFolders(paths, path, {paths.documents(), paths.privateVar(), paths.bundle()});
}

enum class QueryResult { HighestVersion, Path, None };

// The query road that both providers share. `start` asks the provider with the handler.
template <typename Service, typename Provider, typename Start>
void runQuery(const std::shared_ptr<Service>& service, std::shared_ptr<Presence> presence,
              const DelegateRef& delegate, const std::shared_ptr<Provider>& provider,
              std::string_view noProvider, QueryResult result, const host::Command& command,
              Start start) {
  delegate.success(eventRegistered(), command->callbackId);
  if (!provider) return sendFailureText(delegate, noProvider, command->callbackId);
  // The handler holds the service, whose delegate it answers through, and the command.
  const std::shared_ptr<const DelegateRef> answers(service, &delegate);
  // It answers nothing once the services have gone.
  start(*provider, visiting(std::move(presence), [answers, command, result](
                                                     kit::Text found,
                                                     std::optional<kit::ErrorObject> error) {
    if (error && error->code != 0)
      return answers->failure(error->localizedDescription, command->callbackId);
    host::Dictionary event;
    if (found && result != QueryResult::None)
      event.emplace(result == QueryResult::HighestVersion ? "highestVersion" : "path", *found);
    answers->success(eventRaised(std::move(event)), command->callbackId);
    answers->success(eventUnregistered(), command->callbackId);
  }));
}

}  // namespace

// The bundle cache.

bool tvxPGBundleCacheProvider::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGBundleCacheProvider>(*this, kCacheMethods, method, command);
}

void tvxPGBundleCacheProvider::createBundleProjectProviderObject(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::optional<std::string> path = givenPath(*command);
  if (path && !(path = insideAppFolders(services_.platform().paths(), *path)))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  bundlePath_ = std::move(path);
  cache_ = services_.environment().newBundleCacheProvider(bundlePath_);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGBundleCacheProvider::getLatestVersionForProject(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const kit::Text version =
      cache_ ? cache_->latestVersionForProject(textKey(*argument, "projectName")) : std::nullopt;
  delegate_.success(host::Dictionary{{"latestVersion", version ? *version : " "}},
                    command->callbackId);
}

void tvxPGBundleCacheProvider::getProject(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const kit::Text path = cache_ ? cache_->getProjectWithName(textKey(*argument, "projectName"),
                                                             textKey(*argument, "version"))
                                : std::nullopt;
  if (!path) return sendFailureText(delegate_, kNoValidPath, command->callbackId);
  delegate_.success(*path, command->callbackId);
}

void tvxPGBundleCacheProvider::getVariant(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const kit::Text path = cache_ ? cache_->getVariantWithName(textKey(*argument, "variantName"),
                                                             textKey(*argument, "projectName"),
                                                             textKey(*argument, "version"))
                                : std::nullopt;
  if (!path) return sendFailureText(delegate_, kNoValidPath, command->callbackId);
  delegate_.success(host::Dictionary{{"path", *path}}, command->callbackId);
}

void tvxPGBundleCacheProvider::cacheProject(const host::Command& command) {
  cacheBundle(command, false);
}
void tvxPGBundleCacheProvider::cacheVariant(const host::Command& command) {
  cacheBundle(command, true);
}

void tvxPGBundleCacheProvider::cacheBundle(const host::Command& command, bool variant) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::TVXZipBundle> bundle;
  if (const kit::Text given = textKey(*argument, "path")) {
    const std::optional<std::string> file = insideAppFolders(services_.platform().paths(), *given);
    if (!file) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
    bundle = services_.environment().newZipBundle(*file);
  }
  std::optional<kit::ErrorObject> error;
  kit::Text path;
  if (cache_) {
    const kit::Text projectName = textKey(*argument, "projectName");
    const kit::Text version = textKey(*argument, "version");
    path = variant ? cache_->cacheVariantWithName(textKey(*argument, "variantName"), projectName,
                                                  std::move(bundle), version, error)
                   : cache_->cacheProjectWithName(projectName, std::move(bundle), version, error);
  }
  if (error) return sendFailureText(delegate_, error->localizedDescription, command->callbackId);
  if (!path) return sendFailureText(delegate_, kNoValidPath, command->callbackId);
  delegate_.success(host::Dictionary{{"path", *path}}, command->callbackId);
}

// The local provider.

bool tvxPGLocalProjectProvider::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGLocalProjectProvider>(*this, kLocalMethods, method, command);
}

void tvxPGLocalProjectProvider::createLocalProjectProviderObject(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::optional<std::string> path = givenPath(*command);
  if (path && !(path = inProjectFolders(services_.platform().paths(), *path)))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  localProviderPath_ = std::move(path);
  provider_ = services_.environment().newLocalBundleProjectProvider(localProviderPath_, nullptr);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGLocalProjectProvider::useCacheProvider(const host::Command& command) {
  auto cache = services_.bundleCache().tvxBundleCacheProvider();
  if (!cache) return sendFailureText(delegate_, kCacheNotCreated, command->callbackId);
  provider_ =
      services_.environment().newLocalBundleProjectProvider(localProviderPath_, std::move(cache));
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGLocalProjectProvider::getHighestVersion(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kLocalNotCreated,
           QueryResult::HighestVersion, command,
           [&](kit::TVXProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.getHighestVersion(textKey(*argument, "projectName"),
                                        textKey(*argument, "sdkVersion"), std::move(done));
           });
}

void tvxPGLocalProjectProvider::getProject(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kLocalNotCreated,
           QueryResult::Path, command,
           [&](kit::TVXProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.getProject(textKey(*argument, "projectName"), textKey(*argument, "version"),
                                 std::move(done));
           });
}

void tvxPGLocalProjectProvider::getVariant(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kLocalNotCreated,
           QueryResult::Path, command,
           [&](kit::TVXProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.getVariant(textKey(*argument, "variantName"),
                                 textKey(*argument, "projectName"), textKey(*argument, "version"),
                                 std::move(done));
           });
}

// The server provider.

bool tvxPGServerProjectProvider::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGServerProjectProvider>(*this, kServerMethods, method, command);
}

void tvxPGServerProjectProvider::createServerProjectProviderObject(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const std::string* url = firstString(*command);
  serverUrl_ = url ? std::optional<std::string>(*url) : std::nullopt;
  provider_ = services_.environment().newServerProjectProvider(serverUrl_.value_or(""), nullptr);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGServerProjectProvider::setRequestTimeOut(const host::Command& command) {
  if (command->arguments.empty())
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  if (const host::Dictionary* argument = firstDictionary(*command)) {
    const auto duration = argument->find("duration");
    const bool isNull = duration != argument->end() && duration->second.isNull();
    if (!isNull && provider_) {
      provider_->setRequestTimeout(
          duration == argument->end() ? 0 : platform::intValue(duration->second));
    }
  }
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGServerProjectProvider::useCacheProvider(const host::Command& command) {
  auto cache = services_.bundleCache().tvxBundleCacheProvider();
  if (!cache) return sendFailureText(delegate_, kCacheNotCreated, command->callbackId);
  provider_ =
      services_.environment().newServerProjectProvider(serverUrl_.value_or(""), std::move(cache));
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGServerProjectProvider::getHighestVersion(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kServerNotCreated,
           QueryResult::HighestVersion, command,
           [&](kit::TVXProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.getHighestVersion(textKey(*argument, "projectName"),
                                        textKey(*argument, "sdkVersion"), std::move(done));
           });
}

void tvxPGServerProjectProvider::getProject(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kServerNotCreated,
           QueryResult::Path, command,
           [&](kit::TVXProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.getProject(textKey(*argument, "projectName"), textKey(*argument, "version"),
                                 std::move(done));
           });
}

void tvxPGServerProjectProvider::getVariant(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kServerNotCreated,
           QueryResult::Path, command,
           [&](kit::TVXProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.getVariant(textKey(*argument, "variantName"),
                                 textKey(*argument, "projectName"), textKey(*argument, "version"),
                                 std::move(done));
           });
}

void tvxPGServerProjectProvider::loadAllVariantsForProject(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  runQuery(shared_from_this(), services_.presence(), delegate_, provider_, kServerNotCreated,
           QueryResult::None, command,
           [&](kit::TVXServerProjectProvider& provider, kit::TVXProjectProvider::Handler done) {
             provider.loadAllVariantsForProject(
                 textKey(*argument, "projectName"),
                 [done = std::move(done)](std::optional<kit::ErrorObject> error) {
                   done(std::nullopt, std::move(error));
                 });
           });
}

void tvxPGServerProjectProvider::cancelloadAllVariants(const host::Command& command) {
  if (provider_) provider_->cancelLoadAllVariants();
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

}  // namespace webshell::bridge

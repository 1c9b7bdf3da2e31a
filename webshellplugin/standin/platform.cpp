/*
 * Answers the plugin's platform calls from small in-memory tables that tests fill through the
 * setters and `add` methods. State that can change sits behind a mutex in its own object, since
 * tests and worker threads may touch it at once. Camera and photo requests settle their answer
 * under the lock, then post the callback to the library thread, so the caller never gets it
 * inline. UUIDs are built from the random source's draws, so seeding or scripting that source
 * fixes them too.
 */
#include "webshellplugin/standin/platform.h"

#include <cstdio>

namespace webshell::standin {

platform::CameraAuthorization CameraPermission::status() {
  std::lock_guard lock(mutex_);
  return status_;
}

void CameraPermission::requestAccess(std::function<void(bool)> granted) {
  bool answer;
  {
    std::lock_guard lock(mutex_);
    // Only the first request uses the grant. Later ones repeat the stored status, so `setGrant`
    // has no further effect until the status is set back to NotDetermined.
    if (status_ == platform::CameraAuthorization::NotDetermined) {
      status_ = grant_ ? platform::CameraAuthorization::Authorized
                       : platform::CameraAuthorization::Denied;
    }
    answer = status_ == platform::CameraAuthorization::Authorized;
  }
  // The lock is released by now, so the callback can call `status` or the setters without
  // deadlock.
  thread_.post([granted = std::move(granted), answer] { granted(answer); });
}

void CameraPermission::setStatus(platform::CameraAuthorization status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void CameraPermission::setGrant(bool grant) {
  std::lock_guard lock(mutex_);
  grant_ = grant;
}

void PhotoLibrary::assetForUrl(const std::string& url,
                               std::function<void(platform::PlatformImage)> found,
                               std::function<void(std::string)> failed) {
  std::optional<platform::PlatformImage> picture;
  {
    std::lock_guard lock(mutex_);
    const auto asset = assets_.find(url);
    // Copied under the lock, so an `addAsset` that replaces the picture before the callback runs
    // doesn't change this answer.
    if (asset != assets_.end()) picture = asset->second;
  }
  thread_.post(
      [picture = std::move(picture), found = std::move(found), failed = std::move(failed)] {
        if (picture) {
          found(*picture);
        } else {
          failed("The asset could not be found.");
        }
      });
}

void PhotoLibrary::addAsset(const std::string& url, platform::PlatformImage picture) {
  std::lock_guard lock(mutex_);
  assets_[url] = std::move(picture);
}

bool Fonts::hasFont(const std::string& name) {
  std::lock_guard lock(mutex_);
  return names_.count(name) > 0;
}

void Fonts::addFont(const std::string& name) {
  std::lock_guard lock(mutex_);
  names_.insert(name);
}

std::optional<platform::PlatformImage> ResourceBundles::imageNamed(const std::string& bundle,
                                                                   const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto image = images_.find({bundle, name});
  if (image == images_.end()) return std::nullopt;
  return image->second;
}

void ResourceBundles::addImage(const std::string& bundle, const std::string& name,
                               platform::PlatformImage picture) {
  std::lock_guard lock(mutex_);
  images_[{bundle, name}] = std::move(picture);
}

std::string Device::hardwareModel() {
  std::lock_guard lock(mutex_);
  return hardwareModel_;
}

void Device::setHardwareModel(std::string identifier) {
  std::lock_guard lock(mutex_);
  hardwareModel_ = std::move(identifier);
}

std::uint32_t RandomSource::uniform(std::uint32_t upperBound) {
  // Without this, `upperBound - 1` would wrap to the largest 32-bit value and the remainder below
  // would divide by zero.
  if (upperBound == 0) return 0;
  std::lock_guard lock(mutex_);
  // Scripts are kept per exact bound: values queued for 6 are not used by a draw below 10.
  if (auto script = scripted_.find(upperBound);
      script != scripted_.end() && !script->second.empty()) {
    // The remainder keeps a scripted value in range: 7 queued for a bound of 6 answers 1. Scripted
    // draws leave the generator where it was.
    const std::uint32_t value = script->second.front() % upperBound;
    script->second.pop_front();
    return value;
  }
  return std::uniform_int_distribution<std::uint32_t>(0, upperBound - 1)(generator_);
}

void RandomSource::scriptDraws(std::uint32_t upperBound, std::vector<std::uint32_t> values) {
  std::lock_guard lock(mutex_);
  std::deque<std::uint32_t>& script = scripted_[upperBound];
  // Appends, so values from earlier calls are drawn first.
  script.insert(script.end(), values.begin(), values.end());
}

void RandomSource::seed(std::uint32_t seed) {
  std::lock_guard lock(mutex_);
  // Values still queued by `scriptDraws` survive and go on taking precedence.
  generator_.seed(seed);
}

// Version 4: random but for the version and variant digits.
std::string UuidSource::make() {
  std::uint8_t bytes[16];
  // Sixteen separate draws below 256, first byte first; values scripted for 256 therefore choose
  // the UUID.
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random_.uniform(256));
  // Keeps the low half of the byte: 0xAB becomes 0x4B. The variant below keeps six bits: 0xFF
  // becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  // 32 digits, 4 hyphens and the closing null.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

void SystemLog::write(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

std::vector<std::string> SystemLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void SystemLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

Platform::Platform() = default;

// The destructor calls this before the members go, because `libraryThread_` is declared ahead of
// the camera and photo library and would otherwise outlive them.
void Platform::stopThreads() {
  global_.workers().stop();
  libraryThread_.stop();
}

}  // namespace webshell::standin

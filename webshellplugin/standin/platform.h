// The stand-in platform on Linux, for trying the plugin and for tests, not for apps. Working: the
// queues (the main queue pumped by the test, the global queue a pool of three threads that can also
// be stepped), the codec over libjpeg, libpng and libtiff, and the paths over roots that the test
// sets. Scripted: the camera permission (NotDetermined until set; a request answers with the
// scripted grant on the photo library's thread), the photo library (a URL answers the picture
// registered for it, else fails with "The asset could not be found."), fonts (those added), the
// resource bundles (each holds the images that the test adds to it: "uiimages" holds the cheque
// tutorial's "demo_check_front" and "demo_check_back" once the test adds them, and nothing before),
// the device model ("iPhone") and its hardware model identifier ("iPhone12,1" until a test sets
// another). The random source is a seeded generator, the UUIDs come from it, and the log keeps its
// lines for reading.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "webshellplugin/platform/platform.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/queues.h"

namespace webshell::standin {

class CameraPermission : public platform::CameraPermission {
 public:
  explicit CameraPermission(WorkerThreads& thread) : thread_(thread) {}
  platform::CameraAuthorization status() override;
  void requestAccess(std::function<void(bool)> granted) override;
  void setStatus(platform::CameraAuthorization status);
  void setGrant(bool grant);

 private:
  WorkerThreads& thread_;
  std::mutex mutex_;
  platform::CameraAuthorization status_ = platform::CameraAuthorization::NotDetermined;
  bool grant_ = true;
};

class PhotoLibrary : public platform::PhotoLibrary {
 public:
  explicit PhotoLibrary(WorkerThreads& thread) : thread_(thread) {}
  void assetForUrl(const std::string& url, std::function<void(platform::PlatformImage)> found,
                   std::function<void(std::string)> failed) override;
  void addAsset(const std::string& url, platform::PlatformImage picture);

 private:
  WorkerThreads& thread_;
  std::mutex mutex_;
  std::map<std::string, platform::PlatformImage> assets_;
};

class Fonts : public platform::Fonts {
 public:
  bool hasFont(const std::string& name) override;
  void addFont(const std::string& name);

 private:
  std::mutex mutex_;
  std::set<std::string> names_;
};

class ResourceBundles : public platform::ResourceBundles {
 public:
  std::optional<platform::PlatformImage> imageNamed(const std::string& bundle,
                                                    const std::string& name) override;
  void addImage(const std::string& bundle, const std::string& name,
                platform::PlatformImage picture);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, platform::PlatformImage> images_;
};

class Device : public platform::Device {
 public:
  std::string model() override { return "iPhone"; }
  std::string hardwareModel() override;
  void setHardwareModel(std::string identifier);

 private:
  std::mutex mutex_;
  std::string hardwareModel_ = "iPhone12,1";
};

class RandomSource : public platform::RandomSource {
 public:
  std::uint32_t uniform(std::uint32_t upperBound) override;
  void seed(std::uint32_t seed);
  // Draws below `upperBound` answer these values first, in order.
  void scriptDraws(std::uint32_t upperBound, std::vector<std::uint32_t> values);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::deque<std::uint32_t>> scripted_;
  std::mt19937 generator_{20240611};
};

class UuidSource : public platform::UuidSource {
 public:
  explicit UuidSource(RandomSource& random) : random_(random) {}
  std::string make() override;

 private:
  RandomSource& random_;
};

class SystemLog : public platform::SystemLog {
 public:
  void write(const std::string& line) override;
  std::vector<std::string> lines() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

class Platform : public platform::Platform {
 public:
  Platform();
  ~Platform() override { stopThreads(); }

  platform::DispatchQueue& mainQueue() override { return main_; }
  platform::DispatchQueue& globalQueue() override { return global_; }
  platform::ImageCodec& codec() override { return codec_; }
  platform::AppPaths& paths() override { return paths_; }
  platform::CameraPermission& camera() override { return camera_; }
  platform::PhotoLibrary& photoLibrary() override { return photoLibrary_; }
  platform::Fonts& fonts() override { return fonts_; }
  platform::ResourceBundles& resourceBundles() override { return bundles_; }
  platform::Device& device() override { return device_; }
  platform::RandomSource& random() override { return random_; }
  platform::UuidSource& uuids() override { return uuids_; }
  platform::SystemLog& log() override { return log_; }

  MainQueue& main() { return main_; }
  GlobalQueue& global() { return global_; }
  WorkerThreads& libraryThread() { return libraryThread_; }
  PhotoLibrary& library() { return photoLibrary_; }
  CameraPermission& cameraPermission() { return camera_; }
  Fonts& fontList() { return fonts_; }
  ResourceBundles& bundles() { return bundles_; }
  Device& deviceModel() { return device_; }
  RandomSource& randomSource() { return random_; }
  SystemLog& systemLog() { return log_; }
  void stopThreads();

 private:
  MainQueue main_;
  GlobalQueue global_;
  WorkerThreads libraryThread_{ThreadRole::PhotoLibrary, 1};
  Codec codec_;
  platform::AppPaths paths_;
  CameraPermission camera_{libraryThread_};
  PhotoLibrary photoLibrary_{libraryThread_};
  Fonts fonts_;
  ResourceBundles bundles_;
  Device device_;
  RandomSource random_;
  UuidSource uuids_{random_};
  SystemLog log_;
};

}  // namespace webshell::standin

// Runs the image engine on an image and hands back the text that it reads, as a document or as an
// interchange file. Call loadConfig first. For one thread at a time, but for processWithLock.
#pragma once

#include <mutex>

#include "jnx/qpxwrapper/qpx_image.h"
#include "vel/content_analytics/mrz_alpha/qpx_configuration.h"
#include "vel/document/document.h"

namespace tavex::vel::content_analytics::mrz_alpha {

class Qpx2zepl {
 public:
  using QpxImage = jnx::qpxwrapper::native::QpxImage;

  Qpx2zepl() = default;
  // A copy has a lock of its own.
  Qpx2zepl(const Qpx2zepl& other) : settings_(other.settings_) {}
  Qpx2zepl& operator=(const Qpx2zepl& other);

  // Starts the engine, which needs no text for that.
  int initialize(const std::string& text);

  void loadConfig(const configuration::Configuration& configuration, const std::wstring& prefix) {
    settings_.load(configuration, prefix);
  }

  // These replace `document`, or leave it as it is when the engine fails.
  void process(QpxImage& source, QpxImage& result, document::Document& document);
  void processWithLock(QpxImage& source, QpxImage& result, document::Document& document);
  void process(QpxImage& source, const std::string& imageName, document::Document& document);

  // Writes the document of an image file beside it, as its stem with ".zepl". The page's image is
  // named as the stem with `extension`. On failure it throws std::runtime_error and writes nothing.
  void process(const std::string& directory, const std::string& fileName,
               const std::string& extension);

 private:
  // The engine's status.
  int describe(QpxImage& source, QpxImage& result, const std::string& imageName,
               document::Document& document);

  QpxConfiguration settings_;
  std::mutex mutex_;
};

}  // namespace tavex::vel::content_analytics::mrz_alpha

// The hook through which an image can be filled lazily from a picture of the platform.
#pragma once

#include <memory>
#include <mutex>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detail {

class PlatformImage {
 public:
  virtual ~PlatformImage() = default;

  virtual std::shared_ptr<PlatformImage> clone() const = 0;
  virtual void clear() = 0;
  virtual bool isEmpty() const = 0;
  virtual cv::Mat getCVMat() const = 0;
  // Width and height.
  virtual cv::Size size() const = 0;
  virtual int channels() const = 0;

  // The platform image of this build.
  static std::shared_ptr<PlatformImage> create();

  // Held while an image fills its matrix from this picture.
  std::mutex& fillMutex() const { return m_fillMutex; }

 private:
  mutable std::mutex m_fillMutex;
};

// Android's platform image carries no picture: every image lives from its matrix alone.
class PlatformImageDetail : public PlatformImage {
 public:
  std::shared_ptr<PlatformImage> clone() const override;
  void clear() override {}
  bool isEmpty() const override { return true; }
  cv::Mat getCVMat() const override { return {}; }
  cv::Size size() const override { return {0, 0}; }
  int channels() const override { return 0; }
};

}  // namespace tavex::vel::xqpx::detail

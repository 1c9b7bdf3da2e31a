// A view of a main-library image, which stays the caller's and must outlive the view. Every
// accessor reads the image at the moment of the call.
#pragma once

#include "field_harvest/interfaces/image.h"
#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::field_harvest::image {

class OmraImage : public IImage {
 public:
  // The largest file that toFileBuffer starts out with room for.
  static constexpr int kFileBufferCapacityBytes = 10485760;

  explicit OmraImage(jnx::qpxwrapper::native::QpxImage* image) : m_image(image) {}

  OmraImage* clone() const override { return new OmraImage(*this); }

  unsigned char* getData() const override { return record().pixels; }
  int getWidth() const override { return record().width; }
  int getHeight() const override { return record().height; }
  int getStride() const override { return record().stride; }
  int getBitsPerPixel() const override { return record().bits; }
  int getChannels() const override { return record().channels; }
  int getDpiX() const override { return record().x_dpi; }
  int getDpiY() const override { return record().y_dpi; }
  MallocBuffer toFileBuffer(int& size, const std::string& fileType) const override;

 private:
  const eqpx_image_type& record() const { return *m_image->Image(); }

  jnx::qpxwrapper::native::QpxImage* m_image;  // Not owned.
};

}  // namespace tavex::field_harvest::image

// A read-only view of a page image: its pixel rows in one block at a stride, and their layout.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "field_harvest/interfaces/cloneable.h"

namespace tavex::field_harvest::image {

// Bytes from malloc, which the receiver frees.
struct FreeBytes {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBuffer = std::unique_ptr<unsigned char, FreeBytes>;

class FIELD_HARVEST_SHARED IImage : public virtual ICloneable {
 public:
  IImage* clone() const override = 0;

  // The first row; the others follow at getStride() bytes. Null for an image without pixels.
  virtual unsigned char* getData() const = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual int getStride() const = 0;
  virtual int getBitsPerPixel() const = 0;  // 1, 8 or 24.
  virtual int getChannels() const = 0;      // 1, 3 or 4.
  virtual int getDpiX() const = 0;
  virtual int getDpiY() const = 0;
  // The image as a file of `fileType` ("png", "jpg", ...) in memory; `size` gets its length.
  virtual MallocBuffer toFileBuffer(int& size, const std::string& fileType) const = 0;
};

}  // namespace tavex::field_harvest::image

// The root of every interface of the OCR front end, and the records that cross between the front
// end and its Tesseract bridge. Both libraries compile these very declarations, so the order of
// the virtual functions binds them.
//
// Every interface derives publicly and virtually from ICloneable and declares clone() again with
// its own type; clone() returns a raw pointer, which the caller wraps at once (see `cloned`).
#pragma once

#include <memory>

// The shared declarations keep default visibility, so that both libraries see one type.
#define FIELD_HARVEST_SHARED __attribute__((visibility("default")))

namespace tavex::field_harvest {

class FIELD_HARVEST_SHARED ICloneable {
 public:
  virtual ~ICloneable() = default;
  // A new copy, which the caller owns.
  virtual ICloneable* clone() const = 0;
};

// The owned copy of an object, through its own type's clone().
template <class Object>
std::unique_ptr<Object> cloned(const Object& object) {
  return std::unique_ptr<Object>(object.clone());
}

// The same for a pointer that may be empty.
template <class Object>
std::unique_ptr<Object> cloned(const std::unique_ptr<Object>& object) {
  return object ? cloned(*object) : nullptr;
}

}  // namespace tavex::field_harvest

// Which way up a machine-readable zone lies in the frame: upright, upside down or turned a
// quarter either way. The filler marks "<" of the zone's lines decide it: read as "<" the text is
// upright, as ">" it is turned by a half turn.
#pragma once

namespace tavex::vel::xqpx::detection::detail {

class MrzOrientation {
 public:
  enum Code : int { kUnknown = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

  virtual ~MrzOrientation() = default;

  // From the image engine's direction code of a zone.
  void setFromEqpxResult(int code);
  // The engine's direction code again.
  int MrzDirection() const;
  // Degrees, counter-clockwise positive, that turn the frame about its centre to upright.
  double RotationAngleToUpright() const;

  bool IsUp() const { return code == kUp; }
  bool IsDown() const { return code == kDown; }
  bool IsLeft() const { return code == kLeft; }
  bool IsRight() const { return code == kRight; }
  bool IsUnknown() const { return code == kUnknown; }

  int code = kUnknown;
};

}  // namespace tavex::vel::xqpx::detection::detail

// Which way up a machine-readable zone lies in the frame: upright, upside down or turned a
// quarter either way. The filler marks "<" of the zone's lines decide it: read as "<" the text is
// upright, as ">" it is turned by a half turn.
//
// Images handed to the tests are binarised frames with bright (255) characters on a dark ground;
// boxes lie inside them.
#pragma once

#include <array>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detection::detail {

class Mrz;

class MrzOrientation {
 public:
  enum Code : int { kUnknown = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

  MrzOrientation();
  virtual ~MrzOrientation() = default;

  // Builds the templates of "<" and their mirror images, ">".
  void init();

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

  // The chevrons of one candidate line whose slope is `skew`: the greater of the counts of "<"
  // and ">". A line that beats `bestCount` raises it and sets the orientation; ties of the two
  // counts go to ">".
  int containChevron(const cv::Mat& image, const std::vector<cv::Rect>& boxes, bool horizontal,
                     double skew, int& bestCount);
  // Decides from the mean scores of all character boxes of a zone; unknown on too little.
  void detect(const cv::Mat& image, Mrz& mrz);
  // Picks `lineCount` lines among candidates by their chevrons, nearest the best one, each with
  // its slope; true when they all hold `charCount` boxes.
  bool detect(const cv::Mat& image, size_t lineCount, size_t charCount, bool horizontal,
              std::vector<std::vector<cv::Rect>>& lines, std::vector<double>& skews);
  // The box of the bright pixels, its width and height one less than the columns and rows it
  // spans; the whole image when there are none.
  static void findMinimumBoundingBox(const cv::Mat& image, cv::Rect& box);

  int code = kUnknown;

 private:
  struct Scores {
    float left;   // against "<"; 0 is identical, 1 the opposite
    float right;  // against ">"
  };
  // The scores of one character box levelled by `degrees`; none when its ink is empty.
  bool scoreBox(const cv::Mat& image, cv::Rect box, double degrees, bool wholePixelCentre,
                Scores& scores) const;
  // Counts of "<" and ">" in one line.
  std::array<int, 2> countChevrons(const cv::Mat& image, const std::vector<cv::Rect>& boxes,
                                   bool horizontal, double skew) const;

  std::array<cv::Mat1b, 2> m_templates;
  std::array<cv::Mat1b, 2> m_mirrored;
};

}  // namespace tavex::vel::xqpx::detection::detail

/*
 * Draws the filler templates from character art and turns single characters level so that they can
 * be compared with them. Each character of the art becomes one pixel, and both directions are
 * built once and then shared by the callers. The turn enlarges the image to the bounds of the
 * turned box, so no corner of the character is cut off.
 */
#include "vel/machine_vision/detectors/mrz/filler_shapes.h"

#include <opencv2/imgproc.hpp>

namespace tavex::vel::machine_vision {
namespace {

// A bold and a light print of the filler, side by side.
constexpr const char* kFillerRows[kFillerHeight][2] = {
    {"............###.", "..............##"},  //
    {"...........#####", "............####"},  //
    {".........#######", "............####"},  //
    {"........#######.", "..........######"},  //
    {".......########.", "........#######."},  //
    {".....#########..", "........#######."},  //
    {"...#########....", "......#######..."},  //
    {"..#########.....", "....#######....."},  //
    {".########.......", "..#######......."},  //
    {"########........", ".#######........"},  //
    {"#######.........", "######.........."},  //
    {"########........", "#######........."},  //
    {".#########......", "..######........"},  //
    {"...########.....", "...########....."},  //
    {"....########....", ".....########..."},  //
    {"......########..", "........######.."},  //
    {".......########.", "........######.."},  //
    {".........#######", "..........######"},  //
    {"..........######", "...........#####"},  //
    {"............####", "............####"},  //
    {".............##.", "..............##"},  //
};

std::array<cv::Mat1b, 2> buildTemplates(bool mirrored) {
  std::array<cv::Mat1b, 2> templates;
  for (size_t print = 0; print < templates.size(); ++print) {
    templates[print].create(kFillerHeight, kFillerWidth);
    for (int y = 0; y < kFillerHeight; ++y) {
      for (int x = 0; x < kFillerWidth; ++x) {
        // Mirrored, column x is read from 15 - x: the ink in columns 12 to 14 of the bold print's
        // top row lands in columns 1 to 3.
        const char cell = kFillerRows[y][print][mirrored ? kFillerWidth - 1 - x : x];
        templates[print](y, x) = cell == '#' ? 255 : 0;
      }
    }
  }
  return templates;
}

}  // namespace

// Both pairs are built on the first call, whichever is asked for, and live until the program ends,
// so a caller may keep the reference. A copied matrix shares its pixels; do not write to it.
const std::array<cv::Mat1b, 2>& fillerTemplates(bool mirrored) {
  static const std::array<cv::Mat1b, 2> upright = buildTemplates(false);
  static const std::array<cv::Mat1b, 2> reversed = buildTemplates(true);
  return mirrored ? reversed : upright;
}

cv::Mat levelCharacter(const cv::Mat& character, double degrees, bool wholePixelCentre) {
  const cv::Size2f size = character.size();
  const cv::Point2f centre(size.width / 2, size.height / 2);
  const cv::Size bounds =
      cv::RotatedRect(centre, size, static_cast<float>(degrees)).boundingRect().size();
  cv::Matx23d turn = cv::getRotationMatrix2D_(centre, degrees, 1);
  // For bounds 21 pixels wide, the half is 10.5, or 10 with the integer division.
  const double halfWidth = wholePixelCentre ? bounds.width / 2 : bounds.width / 2.0;
  const double halfHeight = wholePixelCentre ? bounds.height / 2 : bounds.height / 2.0;
  // The rotation leaves the character's centre where it was; this moves it to the middle of the
  // larger box.
  turn(0, 2) += halfWidth - centre.x;
  turn(1, 2) += halfHeight - centre.y;
  cv::Mat turned;
  cv::warpAffine(character, turned, turn, bounds);
  return turned;
}

}  // namespace tavex::vel::machine_vision

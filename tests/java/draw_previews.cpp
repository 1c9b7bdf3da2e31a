// Writes the grey levels of three 1280 x 720 camera frames, one after the other: a passport, a
// personal cheque and a business cheque, each level in the middle of a desk.

#include <fstream>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"

int main(int argc, char** argv) {
  using namespace test_support;
  if (argc != 2) return 1;
  std::ofstream file(argv[1], std::ios::binary);
  for (const cv::Mat& document :
       {render_mrz_document(kPassportZone, 180), render_cheque(kChequeCodeLine, 180),
        render_cheque("P001234P C123456780C 1234567P", 180)}) {
    cv::Mat frame(720, 1280, CV_8UC1, cv::Scalar(Desk().level));
    const cv::Point corner = (frame.size() - document.size()) / 2;
    to_gray(document).copyTo(frame(cv::Rect(corner, document.size())));
    file.write(frame.ptr<char>(), static_cast<std::streamsize>(frame.total()));
  }
  return file.flush() ? 0 : 1;
}

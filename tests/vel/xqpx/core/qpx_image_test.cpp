#include "vel/xqpx/core/qpx_image.h"

#include <gtest/gtest.h>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {
namespace {

core::Exception raisedBy(auto&& action) {
  try {
    action();
  } catch (const core::Exception& raised) {
    return raised;
  }
  ADD_FAILURE() << "nothing was raised";
  return {};
}

TEST(QpxImage, RejectsBadSizesInTheOrderWidthHeightChannels) {
  struct Case {
    int width, height, channels;
    const char* condition;
  };
  for (const Case& bad : {Case{0, 10, 1, "width > 0"}, Case{10, 0, 2, "height > 0"},
                          Case{10, 10, 2, "channels == 1 || channels == 3 || channels == 4"}}) {
    const core::Exception raised = raisedBy([&] { QpxImage(bad.width, bad.height, bad.channels); });
    EXPECT_EQ(raised.code, core::kErrorAssertion);
    EXPECT_EQ(raised.description, bad.condition);
    EXPECT_EQ(raised.function, "QpxImage");
  }
}

TEST(QpxImage, LogsTheErrorLineBeforeThrowing) {
  testing::internal::CaptureStderr();
  raisedBy([] { QpxImage(0, 10, 1); });
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged.rfind("Tavex VEL Error: Error (width > 0) in QpxImage, file ", 0), 0u);
  // Named from the repository's root, wherever it was built.
  EXPECT_NE(logged.find(", file vel/xqpx/core/qpx_image.cpp, line "), std::string::npos);
}

TEST(QpxImage, CopiesShareAndClonesDoNot) {
  QpxImage image(4, 3, 3);
  image.detail().mat.setTo(9);
  image.detail().binary = true;
  QpxImage copy = image;
  copy.xDpi(300);
  EXPECT_EQ(image.xDpi(), 300);

  QpxImage clone = image.clone();
  EXPECT_TRUE(clone.detail().binary);
  clone.xDpi(150);
  clone.detail().mat.setTo(1);
  EXPECT_EQ(image.xDpi(), 300);
  EXPECT_EQ(image.detail().mat.at<cv::Vec3b>(0, 0)[0], 9);

  copy.clear();
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.xDpi(), 0);
  EXPECT_FALSE(image.detail().binary);
  EXPECT_EQ(clone.width(), 4);
}

TEST(QpxImage, EmptyImageReportsOneChannel) {
  const QpxImage image;
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 0);
  EXPECT_EQ(image.channels(), 1);
}

TEST(Exception, HasNoFunctionPartWithoutAName) {
  EXPECT_EQ(core::Exception(4, "Odd", "", "a.cpp", 7).message, "a.cpp:7: error: (4) Odd\n");
  EXPECT_EQ(core::Exception(4, "Odd", "run", "a.cpp", 7).message,
            "a.cpp:7: error: (4) Odd in function run\n");
}

TEST(Exception, FormatGrowsPastItsFirstBuffer) {
  const std::string word(3000, 'x');
  EXPECT_EQ(core::format("<%s>", word.c_str()), "<" + word + ">");
}

TEST(Exception, BreakOnErrorReturnsItsFormerValue) {
  EXPECT_FALSE(core::setBreakOnError(true));
  EXPECT_TRUE(core::setBreakOnError(false));
}

}  // namespace
}  // namespace tavex::vel::xqpx

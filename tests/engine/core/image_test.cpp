/*
 * Tests the image class and the memory pool beneath it. Images are made, borrowed, cut and
 * released, and their strides and pixels are compared with what the format calls for. Borrowed
 * ones share the lender's rows until a call that could write makes them copy. PoolTest then puts
 * the allocator on a small block of its own, so that shortage can be provoked and leaks are
 * noticed.
 */
#include "engine/core/image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <utility>

#include "tests/engine/support/images.h"

namespace eqpx {
namespace {

using namespace test_support;

TEST(Image, RowsArePaddedToFourBytes) {
  // 33 bits need 5 bytes and so take 8; five pixels of three bytes are 15 and take 16.
  const std::pair<ImageFormat, int> cases[] = {{{1, 1, 1, 1}, 4},
                                               {{33, 1, 1, 1}, 8},
                                               {{5, 1, 8, 1}, 8},
                                               {{5, 1, 24, 3}, 16},
                                               {{5, 1, 24, 4}, 20}};
  for (const auto& [format, stride] : cases) EXPECT_EQ(make_image(format).stride(), stride);
  Image image;
  ASSERT_OK(image_create(image, {1, 1}, {}, 10));
  EXPECT_EQ(image.stride(), 12);
}

TEST(Image, RefusesBadFormatsAndSizesThatOverflow) {
  Image image;
  EXPECT_EQ(image_create(image, {5, 5, 16, 1}), Status::kImageParam);
  EXPECT_EQ(image_create(image, {5, 5, 8, 2}), Status::kBadChannel);
  EXPECT_EQ(image_create(image, {5, 0}), Status::kImageParam);
  EXPECT_EQ(image_create(image, {INT_MAX / 2, 1, 24, 4}), Status::kImageParam);
  EXPECT_TRUE(image.empty());
}

TEST(Image, ABitonalPartStartsOnAByte) {
  Image image = from_sketch({"............", "........#.#.", "............"});
  // Column 9 is inside the second byte, so the part begins at column 8 and is four pixels wide.
  ASSERT_OK(image_create_from_rect(image, {9, 1, 11, 1}, image));
  EXPECT_EQ(to_sketch(image), Sketch{"#.#."});
  // The image is now that part, with columns 0 to 3, so 4 is outside.
  EXPECT_EQ(image_create_from_rect(image, {0, 0, 4, 0}, image), Status::kImageParam);
}

// A borrowed image reads the lender's pixels, moves without copying them, and copies them before
// anything can be written.
TEST(Image, ABorrowedImageCopiesBeforeItIsWritten) {
  const Image lender = make_image({5, 3, 24, 3, 300, 300}, 40);
  Image moved = Image::borrow(lender);
  Image image = std::move(moved);
  EXPECT_TRUE(image.is_borrowed());
  // Read through a const reference, because the other row() allows writing and would make the
  // copy.
  EXPECT_EQ(std::as_const(image).row(2), lender.row(2));

  image.set_dpi(200, 200);
  image.row(1)[4] = 7;
  EXPECT_FALSE(image.is_borrowed());
  EXPECT_NE(std::as_const(image).row(1), lender.row(1));
  EXPECT_EQ(image.row(1)[4], 7);
  EXPECT_EQ(image.row(1)[3], 40);
  EXPECT_EQ(image.x_dpi(), 200);
  EXPECT_EQ(lender.row(1)[4], 40);

  Image released = Image::borrow(lender);
  eqpx_image_type record = released.release();
  // The record is freed on its own below, so it must not carry the lender's rows.
  EXPECT_NE(record.rows[0], lender.row(0));
  image_release(record);
  Image viewed = Image::borrow(lender);
  MutableImageView(viewed).row(0)[0] = 1;
  EXPECT_EQ(lender.row(0)[0], 40);
}

// Cropping in place gives the bytes of a cut-out copy, padding included, whatever the layout.
TEST(Image, ACropInPlaceMatchesACopy) {
  const auto numbered = [](const ImageFormat& format) {
    Image image = make_image(format);
    for (int y = 0; y < image.height(); ++y) {
      // Padding is numbered too, as the comparison below covers the whole stride.
      for (int i = 0; i < image.stride(); ++i) image.row(y)[i] = static_cast<uint8_t>(y * 31 + i);
    }
    return image;
  };
  const std::pair<ImageFormat, Rect> cases[] = {{{7, 6, 24, 3}, {1, 2, 5, 4}},
                                                {{7, 6, 24, 4}, {0, 0, 2, 5}},
                                                {{9, 5, 8, 1}, {3, 1, 8, 4}},
                                                {{9, 5, 8, 1}, {0, 0, 8, 4}}};
  for (const auto& [format, rect] : cases) {
    const Image source = numbered(format);
    Image copy;
    ASSERT_OK(image_create_from_rect(source, rect, copy));
    Image cropped = numbered(format);
    ASSERT_OK(image_crop(cropped, rect));
    ASSERT_EQ(cropped.format(), copy.format());
    ASSERT_EQ(cropped.stride(), copy.stride());
    for (int y = 0; y < copy.height(); ++y) {
      EXPECT_EQ(std::memcmp(cropped.row(y), copy.row(y), copy.stride()), 0) << y;
    }
  }
  Image image = numbered({7, 6, 24, 3});
  EXPECT_EQ(image_crop(image, {0, 0, 7, 5}), Status::kImageParam);
}

TEST(Image, ImagesFromOutsideAreChecked) {
  const DpiLimits limits = {25, 1200, 200, true};
  const auto check = [&](eqpx_image_type record) {
    return image_check_params(limits, ImageView(record));
  };
  // 24 pixels of three bytes fill the stride of 72; the 68 below is still a multiple of four but
  // too short.
  const eqpx_image_type good = {{}, {}, {}, 0, 24, 24, 72, 3, 24, 0, 300};
  EXPECT_OK(check(good));
  const std::tuple<int eqpx_image_type::*, int, Status> faults[] = {
      {&eqpx_image_type::y_dpi, 10, Status::kBadDpi},
      {&eqpx_image_type::width, 23, Status::kBadWidthHeight},
      {&eqpx_image_type::channels, 2, Status::kBadChannel},
      {&eqpx_image_type::channels, 1, Status::kBadChannel},
      {&eqpx_image_type::stride, 68, Status::kBadLineWidth}};
  for (const auto& [member, value, status] : faults) {
    eqpx_image_type record = good;
    record.*member = value;
    EXPECT_EQ(check(record), status);
  }
}

class PoolTest : public testing::Test {
 protected:
  static constexpr size_t kSize = 64 * 1024;
  static constexpr size_t kNearlyAll = kSize - 100;

  // On an odd address, as a host may give it.
  PoolTest() { pool_install(memory_.data() + 1, kSize); }
  ~PoolTest() override {
    // Succeeds only if the blocks have come back and merged into one, so a test must free what it
    // takes. It has to run before the pool is taken away.
    EXPECT_NE(engine_malloc(kNearlyAll), nullptr) << "blocks leaked or did not merge";
    pool_uninstall();
  }

  std::vector<char> memory_ = std::vector<char>(kSize + 1);
};

TEST_F(PoolTest, ServesAlignedBlocksToThreadsAtOnce) {
  const auto churn = [](uint8_t mark) {
    cv::RNG random(mark);
    std::array<Vector<uint8_t>, 8> held;
    for (int i = 0; i < 5000; ++i) {
      Vector<uint8_t>& block = held[random(held.size())];
      // Each thread writes its own mark, so a block given to both would show foreign bytes here.
      ASSERT_EQ(std::ranges::count(block, mark), count_of(block));
      block = Vector<uint8_t>(1 + random(900), mark);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(block.data()) % alignof(std::max_align_t), 0u);
    }
  };
  // Both are joined at the end of the test, before the fixture's destructor looks at the pool.
  const std::jthread first(churn, 1), second(churn, 2);
}

TEST_F(PoolTest, AnImageFallsBackOnSeparateRowsThenFails) {
  void* low = engine_malloc(kSize / 2);
  // Splits the pool into two free stretches of about 32 KB once the lower half is given back. The
  // image needs 48 rows of 1000 bytes, too much for either stretch in one piece but not for both
  // together, and a second such image no longer fits at all.
  void* wall = engine_malloc(16);
  engine_free(low);
  {
    const Image image = make_image({1000, 48}, 7);
    EXPECT_EQ(image.record().separate_row_count, 48);
    EXPECT_EQ(image.row(47)[999], 7);
    EXPECT_THROW(make_image({1000, 48}), std::bad_alloc);
  }
  engine_free(wall);
}

}  // namespace
}  // namespace eqpx

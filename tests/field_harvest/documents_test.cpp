// Result documents, their merging, and views of main-library images.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "field_harvest/common/omra_document.h"
#include "field_harvest/common/omra_image.h"
#include "tests/field_harvest/fixtures.h"

namespace field_harvest_test {
namespace {

using namespace tavex::field_harvest;
using document::OmraDocument;
using testing::ElementsAre;

std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& failure) {
    return failure.what();
  }
  return "none";
}

OmraDocument pages(int count, std::initializer_list<OcrField> firstPageFields = {}) {
  OmraDocument document;
  for (int page = 0; page < count; ++page) document.addPage({100, 50});
  for (const OcrField& field : firstPageFields) document.addField(field, 0);
  return document;
}

TEST(OmraDocumentTest, ChecksEveryPageIndex) {
  OmraDocument document;
  EXPECT_TRUE(document.getElements().empty());
  EXPECT_EQ(failureOf([&] { document.getFields(0); }), "pageIndex is out of bounds");
  document.addPage({100, 50});
  EXPECT_TRUE(document.getElements(0).empty());
  EXPECT_EQ(failureOf([&] { document.addElement({}, 1); }), "pageIndex is out of bounds");
  EXPECT_EQ(failureOf([&] { document.getElements(-1); }), "pageIndex is out of bounds");
  EXPECT_EQ(failureOf([&] { document.getFields(L"A", 1); }), "pageIndex is out of bounds");
  EXPECT_TRUE(document.getElements(0).empty());
}

TEST(OmraDocumentTest, MergesFieldsByLabel) {
  const OcrField name{L"Name", L"old", {1, 1, 2, 2}, 0.1f};
  const OcrField date{L"Date", L"d", {}, 0.5f};
  OmraDocument target = pages(1, {name, date});
  target.merge(pages(1, {{L"Name", L"new", {3, 3, 4, 4}, 0.9f}, {L"name", L"low", {}, 1}}));
  EXPECT_THAT(target.getFields(0), ElementsAre(OcrField{L"Name", L"new", {3, 3, 4, 4}, 0.9f}, date,
                                               OcrField{L"name", L"low", {}, 1}));

  // The later of two fields of a label wins where the target has it at most once.
  OmraDocument single = pages(1);
  single.merge(pages(1, {{L"Total", L"1", {}, 1}, {L"Total", L"2", {}, 1}}));
  EXPECT_THAT(single.getFields(0), ElementsAre(OcrField{L"Total", L"2", {}, 1}));

  OmraDocument twice = pages(1, {{L"Total", L"a", {}, 1}, {L"Total", L"b", {}, 1}});
  EXPECT_EQ(failureOf([&] {
              twice.merge(pages(1, {{L"Total", L"1", {}, 1}, {L"Total", L"2", {}, 1}}));
            }),
            "Merging documents with multiple fields for label is not allowed");
  EXPECT_EQ(failureOf([&] { twice.merge(pages(2)); }),
            "Merging documents with different number of pages is not allowed");
  OmraDocument empty;
  empty.merge(OmraDocument());
  EXPECT_TRUE(empty.getPageSizes().empty());
}

TEST(OmraImageTest, ViewsTheImageWithoutOwningIt) {
  QpxImage image = engineImage(cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 20, 30)), 200);
  {
    const image::OmraImage view(&image);
    const std::unique_ptr<image::IImage> copy = cloned(static_cast<const image::IImage&>(view));
    EXPECT_EQ(copy->getData(), view.getData());
    EXPECT_EQ(view.getWidth(), 60);
    EXPECT_EQ(view.getHeight(), 40);
    EXPECT_EQ(view.getChannels(), 3);
    EXPECT_EQ(view.getBitsPerPixel(), 24);
    EXPECT_EQ(view.getDpiY(), 200);
    int size = 0;
    const image::MallocBuffer png = view.toFileBuffer(size, "png");
    ASSERT_GT(size, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.get()) + 1, 3), "PNG");
  }
  EXPECT_EQ(image.getWidth(), 60);
}

}  // namespace
}  // namespace field_harvest_test

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation_configuration.h"

#include <gtest/gtest.h>

namespace tavex::vel::xqpx::detection {
namespace {

configuration::Configuration withRatios(const std::wstring& values) {
  configuration::Configuration settings;
  settings.loadFromString(L"<Configuration><Section name=\"P\"><List name=\"AspectRatios\">" +
                          values + L"</List></Section></Configuration>");
  return settings;
}

std::wstring ratio(const wchar_t* value) {
  return std::wstring(L"<Parm type=\"float\" value=\"") + value + L"\"/>";
}

TEST(PageSegmentationConfiguration, KeepsRatiosAsShortOverLongSide) {
  PageSegmentationConfiguration configuration;
  EXPECT_EQ(configuration.detail().aspectRatios, std::vector<float>{-1.0f});

  configuration.configure(withRatios(ratio(L"1.5")), L"P");
  EXPECT_EQ(configuration.detail().aspectRatios, std::vector<float>{1 / 1.5f});
  // A second reading without the key keeps the normalised list.
  configuration.configure(configuration::Configuration(), L"P");
  EXPECT_EQ(configuration.detail().aspectRatios, std::vector<float>{1 / 1.5f});

  configuration.configure(withRatios(ratio(L"0.7") + ratio(L"1.4") + ratio(L"1.0") + ratio(L"-2")),
                          L"P");
  EXPECT_EQ(configuration.detail().aspectRatios, (std::vector<float>{0.7f, 1 / 1.4f, 1.0f, -2.0f}));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection

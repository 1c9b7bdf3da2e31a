/*
 * Tests how a document's outline is derived from its machine-readable zone. A Specimen photographs
 * a blank sheet in perspective and computes where the characters of a given format would lie on
 * it, so the true corners are known. A test may damage the lines or the text before it calls
 * analyze, and asks for corner_error afterwards. The last test needs no picture and looks at the
 * choice of formats alone.
 */
#include "engine/codeline/sides/mrz_document.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/codeline/sides/mrz_formats.h"
#include "numeric/distance.h"
#include "numeric/page_mapping.h"
#include "tests/engine/support/images.h"
#include "tests/support/scenes.h"

namespace eqpx::sidesearch {
namespace {

constexpr double kDpi = 90;

// Pads the first line to the format's length, as a text cut short is refused; the other lines stay
// empty.
mrz_info_type zone_beginning(std::string first_line, const MrzFormat& shape) {
  mrz_info_type info{.line_count = shape.line_count};
  first_line.resize(shape.line_length, 'E');
  std::strcpy(info.lines[0].text, first_line.c_str());
  return info;
}

// A blank document in slight perspective, and the characters that a reader would have found on it.
class Specimen {
 public:
  Specimen(const std::string& beginning, const MrzFormat& format)
      : info(zone_beginning(beginning, format)), format_(format) {
    const cv::Mat paper(true_int(format.height * kDpi), true_int(format.width * kDpi), CV_8UC3,
                        cv::Scalar(215, 230, 235));
    const float right = 70 + paper.cols;
    const float bottom = 60 + paper.rows;
    const test_support::Corners corners = {
        {{78, 55}, {right, 66}, {64, bottom - 6}, {right - 2, bottom + 6}}};
    scene_ = test_support::photograph(paper, {600, 450}, corners).image;
    const auto corner = [&](int i) { return double_point_type{corners[i].x, corners[i].y}; };
    // Maps inches on the sheet to pixels in the photograph, so everything below can be laid out in
    // inches.
    to_image_ = *determine_HT_transform({corner(0), corner(1), corner(2), corner(3)},
                                        upright_tetragon(0, 0, format.width, format.height));

    // Counting down puts the top line first. The centre of the last line lies 0.27 inches above
    // the lower edge.
    for (int line = format.line_count - 1; line >= 0; --line) {
      MrzChars& chars = lines.emplace_back();
      const double y = format.height - 0.27 - line * format.line_spacing;
      for (int i = 0; i < format.line_length; ++i) {
        // Centres the line on the sheet at 0.1 inches a character: 30 characters take 29 steps, or
        // 2.9 inches.
        const double x = (format.width - 0.1 * (format.line_length - 1)) / 2 + 0.1 * i;
        chars.push_back({.box = {0, 0, 6, 9},
                         .centre = centre_of(placed(x, y, x, y)),
                         .corners = placed(x - 0.04, y - 0.0505, x + 0.04, y + 0.0505),
                         .best_char = 'E'});
      }
    }
  }

  Status analyze() {
    tetragon_sides_type sides;
    return analyze_mrz_document(test_support::to_image(scene_), init_mrz_settings(), lines, info,
                                sides);
  }

  // In pixels, against the paper grown by margins in inches.
  double corner_error(PerSide<double> margins = {}) const {
    const tetragon_type truth = placed(-margins.left, -margins.top, format_.width + margins.right,
                                       format_.height + margins.bottom);
    double worst = 0;
    for (auto corner : kCorners)
      worst = std::max(worst, length_of(info.document.*corner, truth.*corner));
    return worst;
  }

  mrz_info_type info;
  Vector<MrzChars> lines;

 private:
  tetragon_type placed(double left, double top, double right, double bottom) const {
    return map_corners(upright_tetragon(left, top, right, bottom),
                       [&](double_point_type p) { return *Get2DCoordinates(to_image_, p.x, p.y); });
  }

  MrzFormat format_;
  cv::Mat scene_;
  Homography to_image_;
};

TEST(MrzDocument, IsFoundInEveryFormat) {
  const std::pair<const char*, MrzFormat> cases[] = {
      {"I", kThreeLineCard}, {"I", kTwoLineCard}, {"P", kPassport}, {"V", kLongVisa},
      {"V", kShortVisa},     {"E", kPassport},    {"E", kLongVisa}};  // 'E' leaves it to the image.
  for (const auto& [letter, format] : cases) {
    SCOPED_TRACE(format.height);
    Specimen specimen(letter, format);
    ASSERT_OK(specimen.analyze());
    EXPECT_EQ(specimen.info.document_found, 1);
    EXPECT_EQ(specimen.info.document_height, format.height);
    EXPECT_EQ(specimen.info.document_width, format.width);
    EXPECT_LT(specimen.corner_error(), 6);
  }
}

TEST(MrzDocument, IsNotMisledByBlankCells) {
  Specimen specimen("I", kThreeLineCard);
  // The second line loses its first cell and one inside, the third one inside and all after its
  // 14th, so the extent of neither can be taken at face value.
  specimen.lines[1][0] = specimen.lines[1][9] = specimen.lines[2][4] = {};
  specimen.lines[2].resize(14);
  ASSERT_OK(specimen.analyze());
  EXPECT_LT(specimen.corner_error(), 6);
}

TEST(MrzDocument, LaminatedCardsReachBeyondTheirPaper) {
  Specimen german("IDD<<", kTwoLineCard);
  ASSERT_OK(german.analyze());
  EXPECT_STREQ(german.info.document_kind, "GERMANY_ID_1995");
  // 0.09 inches is 8.1 pixels, more than the tolerance, so the bare paper's corners would not
  // pass.
  EXPECT_LT(german.corner_error({0.09, 0.09, 0.09, 0.09}), 6);

  // Its flanks lie far enough from the zone to be the foil's own.
  MrzFormat wide = kTwoLineCard;
  wide.width = 4.2;
  Specimen french("IDFRA", wide);
  // Set beforehand, whereas the German kind above is worked out during the analysis.
  std::strcpy(french.info.document_kind, "FRANCE_ID_1994");
  ASSERT_OK(french.analyze());
  // Only top and bottom grow, by 33.75 and 11.25 pixels.
  EXPECT_LT(french.corner_error({0, 0, 0.375, 0.125}), 8);
}

TEST(MrzDocument, RefusesZonesOfNoFormat) {
  Specimen foreign("P", kTwoLineCard);
  ASSERT_OK(foreign.analyze());
  EXPECT_EQ(foreign.info.document_found, 0);

  Specimen odd("P", kPassport);
  odd.lines[0].clear();
  EXPECT_EQ(odd.analyze(), Status::kImageProcessing);
  // The first line is still without characters, so the different status shows that the text is
  // judged before them.
  odd.info.lines[0].text[40] = '\0';
  EXPECT_EQ(odd.analyze(), Status::kBadFieldTemplate);
}

TEST(MrzFormats, AnExpectedSizeCountsOnlyIfItIsAStandardOne) {
  // 3.44 is near enough to 3.46 to pick one format and be corrected, 3.4 is not. A width alone
  // fills in the height too. In the last case each number is a standard one but belongs to a
  // different format, so both formats stay and the height is cleared.
  const struct {
    double height, width;
    int formats;
    double settled_height;
  } cases[] = {{3.44, 0, 1, 3.46}, {0, 4.7, 1, 3.15}, {3.4, 0, 2, 0}, {3.46, 4.72, 2, 0}};
  for (const auto& each : cases) {
    mrz_info_type info = zone_beginning("E", kPassport);
    info.document_height = each.height;
    info.document_width = each.width;
    EXPECT_EQ(count_of(narrow_down_formats(info)), each.formats);
    EXPECT_EQ(info.document_height, each.settled_height);
  }
}

}  // namespace
}  // namespace eqpx::sidesearch

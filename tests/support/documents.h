// Flat, clean documents with known contents, as BGR images. scenes.h photographs them.
#pragma once

#include <string>
#include <vector>

#include "tests/support/text_renderer.h"

namespace test_support {

using Lines = std::vector<std::string>;

inline const Lines kPassportZone = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                    "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
inline const Lines kIdCardZone = {"I<UTOD23145890<7349<<<<<<<<<<<",
                                  "3407127M9507122UTO<<<<<<<<<<<2",
                                  "STEVENSON<<PETER<JOHN<<<<<<<<<"};
inline constexpr std::string_view kChequeCodeLine = "C123456780C 1234567P 0101";

cv::Mat blank_page(cv::Size size, int paper = 255);

// Seeded lines of English words, each of at most `columns` characters.
Lines prose(int line_count, int columns, unsigned seed = 1);

// The lines set flush left, two ems from the top and left edges and 1.5 ems apart.
cv::Mat render_text_page(const Lines& lines, cv::Size size, const TextStyle& style = {},
                         int paper = 255);

// A page filled with prose.
cv::Mat render_prose_page(cv::Size size, const TextStyle& style = {}, int paper = 255,
                          unsigned seed = 1);

// A card of 3.37 x 2.125 inches with a portrait and a few printed fields.
cv::Mat render_card(double dpi);

// A travel document around `zone`, sized by its line length: a card (30), 4.13 x 2.91 inches (36)
// or a passport page of 4.92 x 3.46 inches (44).
cv::Mat render_mrz_document(const Lines& zone, double dpi);

// A cheque of 6 x 2.75 inches. In `code_line` C is the transit symbol and P the on-us symbol. Its
// glyphs are of the standard design unless `variation` says otherwise (drawn_glyphs.h).
// The code line starts `kChequeCodeLineLeftInches` from the left edge, one pitch a character.
inline constexpr double kChequeCodeLineLeftInches = 0.31;
cv::Mat render_cheque(std::string_view code_line, double dpi, unsigned variation = 0);

// A scanned grey-scale step chart, drawn 4160 x 870 and resized to `size`: on a mid-grey ground
// a line of text between two long rules, a row of step numbers, and thirteen patches side by
// side from white to black.
inline const cv::Size kStepChartSize{4160, 870};
cv::Mat render_step_chart(cv::Size size = kStepChartSize);

}  // namespace test_support

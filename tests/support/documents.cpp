/*
 * Draws the synthetic documents: pages of prose, cards, travel documents, cheques and a step
 * chart. Cards, travel documents and cheques are laid out in inches on a Sheet, which turns each
 * position into pixels at its resolution, while text pages and the chart work in pixels directly.
 * Nothing here depends on outside state, and the prose comes from a seeded generator, so equal
 * arguments give equal words.
 */
#include "tests/support/documents.h"

#include <opencv2/imgproc.hpp>

#include "tests/support/drawn_glyphs.h"

namespace test_support {
namespace {

// The generator picks words by index, so adding, removing or reordering entries changes the text
// of the prose for a given seed.
constexpr std::string_view kWords[] = {
    "the",    "order",  "was",   "paid",    "before", "morning", "and",    "every",  "parcel",
    "went",   "north",  "by",    "train",   "while",  "Helen",   "kept",   "a",      "record",
    "of",     "goods",  "that",  "arrived", "from",   "Berlin",  "during", "March",  "with",
    "twenty", "boxes",  "left",  "behind",  "for",    "another", "day",    "people", "asked",
    "about",  "prices", "again", "quickly", "just",   "house",   "number", "2048",   "365"};

const cv::Scalar kInk = cv::Scalar::all(25);

// A document being drawn, measured in inches.
class Sheet {
 public:
  Sheet(cv::Size2d inches, double dpi, const cv::Scalar& paper)
      : dpi_(dpi), image_(cv::Size(point(inches.width, inches.height)), CV_8UC3, paper) {}

  cv::Mat& image() { return image_; }
  cv::Point point(double x, double y) const { return {cvRound(x * dpi_), cvRound(y * dpi_)}; }

  void print(std::string_view text, double x, double y, Face face, double em, double pitch = 0) {
    draw_text(image_, text, point(x, y), {face, cvRound(em * dpi_), pitch * dpi_, kInk});
  }

  void rule(double from_x, double to_x, double y) {
    cv::line(image_, point(from_x, y), point(to_x, y), kInk, std::max(cvRound(dpi_ / 150), 1));
  }

  // A portrait with printed fields beside it, down to `bottom`.
  void print_holder(std::string_view title, double bottom) {
    print(title, 0.25, 0.3, Face::kSansBold, 0.17);
    const double top = 0.42;
    // The portrait is 3 units wide and 4 high, with one field beside each unit of height. For a
    // bottom of 1.85 the unit is (1.85 - 0.42) / 4 = 0.3575 inch.
    const double unit = (bottom - top) / 4;
    // A view into the sheet's own pixels: what is drawn on it lands in image_, is clipped at the
    // portrait's edges and is measured from its corner.
    cv::Mat portrait = image_(cv::Rect(point(0.25, top), point(0.25 + 3 * unit, bottom)));
    // Assigning a Scalar fills the view with the colour; it does not detach it from the sheet.
    portrait = cv::Scalar(205, 190, 175);
    // Shoulders centred on the lower edge, so that only their upper half shows. They peak at 4 -
    // 1.3 = 2.7 units, just where the head, 1.7 + 1, ends.
    cv::ellipse(portrait, point(1.5 * unit, 4 * unit), point(1.3 * unit, 1.3 * unit), 0, 0, 360,
                {110, 80, 60}, cv::FILLED, cv::LINE_AA);
    cv::ellipse(portrait, point(1.5 * unit, 1.7 * unit), point(0.8 * unit, unit), 0, 0, 360,
                {135, 160, 205}, cv::FILLED, cv::LINE_AA);
    double y = top;
    for (const char* field : {"Surname and given names", "Date and place of birth",
                              "Issuing authority", "Valid for all countries"}) {
      // Moves y down one unit and sets the text 0.4 unit above that, so the first field stands at
      // top + 0.6 unit.
      print(field, 0.45 + 3 * unit, (y += unit) - 0.4 * unit, Face::kSerif, 0.12);
    }
  }

 private:
  // Must stay declared before image_: members are initialised in this order, and image_ is sized
  // through point(), which reads dpi_.
  double dpi_;
  cv::Mat image_;
};

constexpr double kCardWidth = 3.37;
constexpr double kCardHeight = 2.125;

}  // namespace

cv::Mat blank_page(cv::Size size, int paper) { return {size, CV_8UC3, cv::Scalar::all(paper)}; }

Lines prose(int line_count, int columns, unsigned seed) {
  cv::RNG random(seed);
  Lines lines(line_count);
  for (std::string& line : lines) {
    for (;;) {
      const std::string_view word = kWords[random(std::size(kWords))];
      // The >= leaves room for the space: with 16 columns, 10 characters and a word of 5 make 16
      // and fit, but a word of 6 ends the line. An empty line takes its first word whatever its
      // length, so the loop ends even for a tiny column count.
      if (!line.empty() && std::ssize(line) + std::ssize(word) >= columns) break;
      line.append(line.empty() ? "" : " ").append(word);
    }
  }
  return lines;
}

cv::Mat render_text_page(const Lines& lines, cv::Size size, const TextStyle& style, int paper) {
  cv::Mat page = blank_page(size, paper);
  // The origin is a baseline, so 3 ems down leaves two ems clear above the first line.
  cv::Point origin(2 * style.size, 3 * style.size);
  for (const std::string& line : lines) {
    draw_text(page, line, origin, style);
    origin.y += style.size * 3 / 2;
  }
  return page;
}

cv::Mat render_prose_page(cv::Size size, const TextStyle& style, int paper, unsigned seed) {
  // Estimated width of a character in ems, larger for the two fixed-pitch faces; it only decides
  // how many characters a line may hold.
  const double advance = style.face == Face::kMono || style.face == Face::kOcrB ? 0.73 : 0.5;
  // Leaves 3 ems above the first baseline and at least 2 below the last. A height of 1000 at size
  // 20 gives 900 / 30 + 1 = 31 lines, the last at 60 + 30 * 30 = 960.
  const int lines = std::max((size.height - 5 * style.size) / (style.size * 3 / 2) + 1, 1);
  const int columns = static_cast<int>((size.width - 4 * style.size) / (advance * style.size));
  return render_text_page(prose(lines, columns, seed), size, style, paper);
}

cv::Mat render_card(double dpi) {
  Sheet card({kCardWidth, kCardHeight}, dpi, {240, 232, 225});
  card.print_holder("Identity Card", 1.85);
  // The returned Mat shares the pixels by reference count, so they outlive the Sheet.
  return card.image();
}

cv::Mat render_mrz_document(const Lines& zone, double dpi) {
  constexpr double kPitch = 0.1;
  constexpr double kEm = 0.138;  // At which the face's own advance is the pitch.
  // The zone must hold at least one line; the first one's length sets the format and the left edge
  // for them all.
  const size_t length = zone.front().size();
  const cv::Size2d size = length <= 30   ? cv::Size2d(kCardWidth, kCardHeight)
                          : length <= 36 ? cv::Size2d(4.13, 2.91)
                                         : cv::Size2d(4.92, 3.46);
  const double line_spacing = length <= 30 ? 1.0 / 6 : 0.25;
  // Starts at the first line, counting up from the lower edge: for a two-line passport 3.46 - 0.3
  // - 0.25 = 2.91, and the second line follows at 3.16.
  double baseline = size.height - (length <= 30 ? 0.19 : 0.3) - (zone.size() - 1) * line_spacing;

  Sheet document(size, dpi, {226, 234, 238});
  document.print_holder(length > 36 ? "Passport" : "Identity Card", baseline - 0.35);
  for (const std::string& line : zone) {
    // Centred by pitch: 44 characters take 4.4 of 4.92 inches, which leaves 0.26 on either side.
    document.print(line, (size.width - length * kPitch) / 2, baseline, Face::kOcrB, kEm, kPitch);
    baseline += line_spacing;
  }
  return document.image();
}

cv::Mat render_cheque(std::string_view code_line, double dpi, unsigned variation) {
  Sheet cheque({6, 2.75}, dpi, {236, 240, 228});
  cheque.print("Anna Eriksson", 0.3, 0.35, Face::kSansBold, 0.16);
  cheque.print("Harbour Road, Zenith", 0.3, 0.55, Face::kSerif, 0.13);
  cheque.print("Date", 3.8, 0.7, Face::kSerif, 0.13);
  cheque.rule(4.15, 5.6, 0.72);
  cheque.print("Pay to the order of", 0.3, 1.15, Face::kSerif, 0.13);
  cheque.rule(1.45, 5.6, 1.17);
  cheque.rule(0.3, 5.0, 1.55);
  cheque.print("Dollars", 5.1, 1.55, Face::kSerif, 0.13);
  cheque.print("Memo", 0.3, 2.05, Face::kSerif, 0.13);
  cheque.rule(0.75, 2.8, 2.07);
  cheque.rule(3.3, 5.6, 2.07);
  // The offset subtracts the glyph height, so the line's lower edge stands 0.2 inch above the
  // cheque's.
  stamp(cheque.image(), draw_code_line(code_line, dpi, variation),
        cheque.point(kChequeCodeLineLeftInches, 2.75 - 0.2 - kCodeLineHeightInches), kInk);
  return cheque.image();
}

cv::Mat render_step_chart(cv::Size size) {
  constexpr int kSteps = 13;
  constexpr int kMargin = 80;
  const cv::Scalar ink = cv::Scalar::all(20);
  cv::Mat chart(kStepChartSize, CV_8UC3, cv::Scalar::all(128));
  const int right = kStepChartSize.width - kMargin;
  cv::line(chart, {kMargin, 50}, {right, 50}, ink, 6);
  draw_text(chart, "GREY SCALE  STEP CHART  13 STEPS  D 0.05 - 1.95", {kMargin + 20, 150},
            {Face::kSansBold, 80, 0, ink});
  cv::line(chart, {kMargin, 190}, {right, 190}, ink, 6);
  // Whole pixels: 4000 / 13 gives 307, so the patches touch without gaps and end 9 pixels short of
  // the rules.
  const int pitch = (right - kMargin) / kSteps;
  for (int step = 0; step < kSteps; ++step) {
    const int left = kMargin + step * pitch;
    draw_text(chart, std::to_string(step + 1), {left + pitch / 2 - 30, 300},
              {Face::kSans, 70, 0, ink});
    // Even steps of 21.25 from 255 down to 0. The middle patch comes out at 127, next to the
    // ground's 128, so its edge against the ground almost vanishes.
    const int level = 255 - cvRound(step * 255.0 / (kSteps - 1));
    cv::rectangle(chart, cv::Rect(left, 350, pitch, 470), cv::Scalar::all(level), cv::FILLED);
  }
  if (size == kStepChartSize) return chart;
  cv::Mat resized;
  // Area averaging keeps thin strokes from dropping out when the chart shrinks. The proportions
  // follow `size`, not the drawing.
  cv::resize(chart, resized, size, 0, 0, cv::INTER_AREA);
  return resized;
}

}  // namespace test_support

#include "tests/support/rendered_sets.h"

#include <cstdint>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/support/drawn_glyphs.h"
#include "tests/support/scenes.h"

namespace test_support {
namespace {

constexpr double kZoneCapitalInches = 0.095;  // Of the zone's face at the size it is printed.
constexpr int kRenderDpi = 300;
constexpr int kFramePixels = 80;

constexpr std::string_view kCountries[] = {"UTO", "D<<", "FRA", "GBR", "ITA", "NLD",
                                           "ESP", "SWE", "CAN", "AUS", "CHE", "POL"};
constexpr std::string_view kSurnames[] = {"ERIKSSON", "MUELLER",  "DE<LA<CRUZ", "OKONKWO",
                                          "NGUYEN",   "SMITH",    "VAN<DIJK",   "LINDQVIST",
                                          "DUBOIS",   "KOWALSKA", "ODONNELL",   "HAMADA"};
constexpr std::string_view kGivenNames[] = {"ANNA<MARIA", "PETER<JOHN", "LUC",  "MARTA",
                                            "DOMINIK",    "OLGA",       "NOAH", "LOUISE<EMMA"};

// The generator of case `number` of the set seeded `set`. Its seed is mixed through all 64 bits,
// so that neighbouring cases draw independently: seeded with the number itself, consecutive
// cases' first draws stood in even steps through their ranges, a lattice and not a sample.
class Dice {
 public:
  Dice(uint64_t set, unsigned number) : random_(mixed(set + (number + 1) * kGolden)) {}
  int below(int count) { return random_.uniform(0, count); }
  double uniform(double low, double high) { return random_.uniform(low, high); }
  bool chance(double probability) { return random_.uniform(0.0, 1.0) < probability; }
  template <class Items>
  auto pick(const Items& items) {
    return items[below(std::size(items))];
  }
  std::string digits(int count) {
    std::string text;
    while (std::ssize(text) < count) text += static_cast<char>('0' + below(10));
    return text;
  }
  // Zeros and letters that look like digits come up often, as they do in document numbers.
  std::string document_number() {
    constexpr std::string_view kCharacters = "0000123456789ABCDLNOPRTXZ";
    std::string text(1, static_cast<char>('A' + below(26)));
    while (text.size() < 9) text += kCharacters[below(kCharacters.size())];
    return text;
  }
  std::string date() {
    const int year = below(100), month = 1 + below(12), day = 1 + below(28);
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d%02d", year, month, day);
    return text;
  }

 private:
  static constexpr uint64_t kGolden = 0x9E3779B97F4A7C15;
  static uint64_t mixed(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  cv::RNG random_;
};

char check_digit(std::string_view text) {
  constexpr int kWeights[] = {7, 3, 1};
  int sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
    sum += value * kWeights[i % 3];
  }
  return static_cast<char>('0' + sum % 10);
}

std::string padded(std::string text, size_t length) {
  text.resize(length, '<');
  return text;
}

std::string holder(Dice& dice, size_t length) {
  return padded(std::string(dice.pick(kSurnames)) + "<<" + std::string(dice.pick(kGivenNames)),
                length);
}

Lines passport_zone(Dice& dice) {
  const std::string number = dice.document_number();
  const std::string birth = dice.date(), expiry = dice.date();
  const std::string optional = padded(dice.chance(0.5) ? dice.digits(7) : "", 14);
  std::string second = number + check_digit(number) + std::string(dice.pick(kCountries)) + birth +
                       check_digit(birth) + (dice.chance(0.5) ? 'F' : 'M') + expiry +
                       check_digit(expiry) + optional + check_digit(optional);
  second += check_digit(second.substr(0, 10) + second.substr(13, 7) + second.substr(21, 22));
  return {padded("P<" + std::string(dice.pick(kCountries)) + holder(dice, 39), 44), second};
}

Lines card_zone(Dice& dice) {
  const std::string number = dice.document_number();
  const std::string birth = dice.date(), expiry = dice.date();
  // German cards spell their kind "ID", as their country has a letter only.
  const std::string country(dice.pick(kCountries));
  const std::string first =
      padded((country == "D<<" ? "ID" : "I<") + country + number + check_digit(number), 30);
  std::string second = birth + check_digit(birth) + (dice.chance(0.5) ? 'F' : 'M') + expiry +
                       check_digit(expiry) + std::string(dice.pick(kCountries)) + "<<<<<<<<<<<";
  second += check_digit(first.substr(5, 25) + second.substr(0, 7) + second.substr(8, 7) +
                        second.substr(18, 11));
  return {first, second, holder(dice, 30)};
}

// The document's ink within `contrast` levels of a paper of `paper`, the tints kept. Its own paper
// and ink are measured first, so that the contrast is the one between them, not that of white
// against black.
void fade(cv::Mat& image, double paper, double contrast) {
  cv::Mat gray;
  cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
  double ink = 0, own_paper = 0;
  cv::minMaxLoc(gray, &ink, &own_paper);
  const double scale = contrast / std::max(own_paper - ink, 1.0);
  image.convertTo(image, CV_8U, scale, paper - scale * own_paper);
}

cv::Mat compressed(const cv::Mat& image, int quality) {
  std::vector<uint8_t> bytes;
  cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
  return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

}  // namespace

double SmallPhotograph::dpi() const { return capital_pixels / kZoneCapitalInches * zoom; }

cv::Mat photograph_small(const cv::Mat& document, int render_dpi, const SmallPhotograph& photo) {
  const double scale = photo.capital_pixels / kZoneCapitalInches / render_dpi;
  cv::Mat small;
  cv::resize(document, small, {}, scale, scale, cv::INTER_AREA);
  const Desk desk{.level = photo.desk_level, .seed = photo.seed};
  cv::Mat picture =
      lay_on_desk(small, photo.degrees, cvRound(photo.frame / photo.zoom), desk).image;
  cv::GaussianBlur(picture, picture, {}, photo.blur);
  add_noise(picture, 3, photo.seed);
  picture = compressed(picture, photo.jpeg_quality);
  cv::resize(picture, picture, {}, photo.zoom, photo.zoom, cv::INTER_CUBIC);
  return picture;
}

RenderedCase rendered_zone(unsigned number) {
  Dice dice(0x5A0E, number);
  const Lines zone = dice.chance(0.5) ? passport_zone(dice) : card_zone(dice);
  cv::Mat document = render_mrz_document(zone, kRenderDpi);
  fade(document, dice.uniform(170, 235), dice.uniform(80, 120));
  const SmallPhotograph photo{.capital_pixels = dice.uniform(7, 12),
                              .blur = dice.uniform(0.3, 0.7),
                              .jpeg_quality = 70 + dice.below(16),
                              .zoom = dice.uniform(2.6, 4),
                              .frame = kFramePixels,
                              .desk_level = 20 + dice.below(40),
                              .degrees = dice.uniform(-2, 2),
                              .seed = number};
  const int turns = dice.below(4);
  return {quarter_turned(photograph_small(document, kRenderDpi, photo), turns),
          cvRound(photo.dpi()), zone, turns};
}

RenderedCase rendered_cheque(unsigned number) {
  Dice dice(0xC4E0, number);
  const std::string code_line =
      "C" + dice.digits(9) + "C " + dice.digits(6 + dice.below(5)) + "P " + dice.digits(4);
  constexpr int kDpi = 250;
  cv::Mat cheque = render_cheque(code_line, kDpi, kFirstUnseenVariation + number);

  cv::Mat ground(cheque.size(), CV_8U);
  cv::RNG(number).fill(ground, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(ground, ground, {}, dice.uniform(0.8, 2.5));
  cv::normalize(ground, ground, dice.uniform(90, 160), 255, cv::NORM_MINMAX);
  if (dice.chance(0.5)) {
    for (int x = 0; x < ground.cols + ground.rows; x += 4 + dice.below(6)) {
      cv::line(ground, {x, 0}, {x - ground.rows, ground.rows}, dice.uniform(110, 200), 1);
    }
  }
  cv::Mat pattern;
  cv::cvtColor(ground, pattern, cv::COLOR_GRAY2BGR);
  // Inches; the cheque is 6 wide. The strip holds the whole line, with half a pitch to spare.
  const double line_end = kChequeCodeLineLeftInches + code_line.size() * kCodeLinePitchInches;
  const double strip_end =
      std::max(3.5 + dice.uniform(0, 1.6), line_end + kCodeLinePitchInches / 2);
  const cv::Rect strip(cv::Point(0.15 * kDpi, 2.3 * kDpi),
                       cv::Point(strip_end * kDpi, 2.68 * kDpi));
  pattern(strip).setTo(cv::Scalar::all(255));
  cheque = cv::min(cheque, pattern);
  const Desk desk{.level = 40 + dice.below(50), .seed = number};
  const cv::Mat photo = lay_on_desk(cheque, dice.uniform(-4, 4), 150, desk).image;
  return {photo, kDpi, {code_line}};
}

RenderedCase rendered_serif_page(unsigned number) {
  Dice dice(0x7E47, number);
  constexpr std::string_view kLigatureWords[] = {
      "office",  "affluent", "fluffy",   "first",   "after",   "gift",   "flight",
      "shuffle", "fifty",    "offer",    "staff",   "swiftly", "coffee", "reflect",
      "baffled", "define",   "fresh",    "edited",  "bright",  "gifted", "written",
      "belief",  "differ",   "scaffold", "truffle", "effort"};
  Lines lines = prose(14, 44, number);
  for (std::string& line : lines) {
    const size_t at = line.find(' ', dice.below(std::max<int>(1, line.size() - 1)));
    if (at != std::string::npos) line.insert(at + 1, std::string(dice.pick(kLigatureWords)) + " ");
  }
  // The letters are set tight, the words as far apart as a justified book line sets them. The
  // face's own space, a fifth of an em, lies below the gap at which the reader sees a word end.
  const TextStyle style{.face = dice.chance(0.4) ? Face::kSerifItalic : Face::kSerif,
                        .size = 40 + dice.below(20),
                        .tracking = -dice.uniform(0.01, 0.04),
                        .word_space = dice.uniform(1.0 / 3, 0.5)};
  cv::Mat page = render_text_page(lines, {2100, 1500}, style);
  add_noise(page, 4, number);
  return {page, 300, lines};
}

}  // namespace test_support

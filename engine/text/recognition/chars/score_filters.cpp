/*
 * Weakens the scores in a record whose box does not suit the character they stand for, and touches
 * nothing else in it. The height filter sets whole groups of characters to 0, while the aspect
 * filter multiplies each score by a factor from 0 to 1 that comes from a table of usual
 * proportions. Scores are found by their position in the alphabet, so they are lowered in place
 * and not removed. As one filter zeroes and the other scales, the result is the same in either
 * order.
 */
#include "engine/text/recognition/chars/score_filters.h"

namespace eqpx::textread {
namespace {

// Width over height.
struct AspectLimits {
  char character;
  double least;
  double most;
};

constexpr AspectLimits kListedLimits[] = {
    {'!', 0.08, 0.4},     {'"', 0.632, 2.2},   {'#', 0.535, 1.021},  {'$', 0.417, 0.642},
    {'%', 0.566, 1.435},  {'&', 0.604, 1.22},  {'\'', 0.105, 0.955}, {'(', 0.155, 0.418},
    {')', 0.138, 0.418},  {'*', 0.788, 1.167}, {'+', 0.865, 1.13},   {',', 0.313, 1.0},
    {'-', 0.5, 8.0},      {'.', 0.625, 1.6},   {'/', 0.308, 0.698},  {'0', 0.538, 1.0},
    {'1', 0.209, 0.697},  {'2', 0.524, 0.939}, {'3', 0.524, 0.762},  {'4', 0.535, 0.833},
    {'5', 0.5, 0.762},    {'6', 0.538, 0.786}, {'7', 0.455, 0.81},   {'8', 0.525, 0.762},
    {'9', 0.526, 0.81},   {':', 0.125, 0.467}, {';', 0.1, 0.468},    {'<', 0.64, 1.111},
    {'=', 0.5, 3.0},      {'>', 0.643, 1.034}, {'?', 0.293, 0.762},  {'@', 0.524, 1.0},
    {'A', 0.605, 1.143},  {'B', 0.558, 1.07},  {'C', 0.531, 0.951},  {'D', 0.574, 1.116},
    {'E', 0.488, 1.023},  {'F', 0.465, 1.023}, {'G', 0.605, 1.051},  {'H', 0.571, 1.279},
    {'I', 0.047, 0.686},  {'J', 0.308, 0.932}, {'K', 0.604, 1.163},  {'L', 0.419, 0.921},
    {'M', 0.0, 1.3},      {'N', 0.605, 1.209}, {'O', 0.605, 1.024},  {'P', 0.522, 1.047},
    {'Q', 0.605, 0.962},  {'R', 0.581, 1.095}, {'S', 0.511, 0.854},  {'T', 0.512, 0.953},
    {'U', 0.591, 1.071},  {'V', 0.605, 1.119}, {'W', 0.605, 1.3},    {'X', 0.592, 1.14},
    {'Y', 0.592, 1.095},  {'Z', 0.535, 0.977}, {'[', 0.123, 0.636},  {'\\', 0.308, 0.727},
    {']', 0.123, 0.614},  {'^', 0.0, 2.0},     {'_', 1.0, 17.0},     {'`', 0.412, 1.429},
    {'a', 0.686, 1.071},  {'b', 0.553, 0.895}, {'c', 0.649, 1.036},  {'d', 0.532, 0.868},
    {'e', 0.75, 1.036},   {'f', 0.289, 0.784}, {'g', 0.543, 0.905},  {'h', 0.472, 0.865},
    {'i', 0.089, 0.73},   {'j', 0.132, 0.444}, {'k', 0.472, 0.844},  {'l', 0.045, 0.73},
    {'m', 0.7, 1.759},    {'n', 0.697, 1.233}, {'o', 0.75, 1.069},   {'p', 0.565, 0.975},
    {'q', 0.543, 0.868},  {'r', 0.424, 1.111}, {'s', 0.5, 0.897},    {'t', 0.318, 0.806},
    {'u', 0.676, 1.207},  {'v', 0.781, 1.308}, {'w', 0.833, 1.759},  {'x', 0.73, 1.241},
    {'y', 0.605, 0.838},  {'z', 0.6, 1.0},     {'{', 0.228, 0.633},  {'|', 0.0, 0.5},
    {'}', 0.228, 0.642},  {'~', 0.0, 6.0},     {'\xA0', 0.08, 0.4},  {'\xBE', 0.293, 0.762},
    {'\xC5', 0.605, 1.3},
};

constexpr auto aspect_limits = [] {
  std::array<AspectLimits, kCodeCount> by_code{};
  // A code without a row of its own is fully plausible up to 1.6 and fades out at 1.6 / 0.75,
  // about 2.13. Its lower limit of 0 lets any narrow box through.
  by_code.fill({0, 0.0, 1.6});
  for (const AspectLimits& limits : kListedLimits) by_code[code_index(limits.character)] = limits;
  return by_code;
}();

// Marks that are short by nature, such as the dash, the comma and the quotes, must stay out of
// this set, because a low box rules out everything in it.
constexpr CharSet kFullHeight =
    kDigits | kCapitals | kSmallLetters |
    CharSet("!#$%&()/?[]{|}@\\\xC6\x8C\xE6\x9C\xDF\xF0\xDE\xFE\xBF\xA1\xAB\xBB\x80\xA3\xA9\xAE");

double plausibility(double aspect, char c) {
  constexpr double kTolerance = 0.75;
  const AspectLimits& limits = aspect_limits[code_index(c)];
  if (aspect >= limits.least && aspect <= limits.most) return 1;
  const bool narrow = aspect < limits.least;
  const double usual = narrow ? limits.least : limits.most;
  // This is where the factor reaches 0. For '0', with an upper limit of 1.0, it is 1.333, so an
  // aspect of 1.2 gives (1.2 - 1.333) / (1.0 - 1.333) = 0.4. On either side both differences have
  // the same sign, so one formula serves. A lower limit of 0 cannot divide by zero here, as no
  // aspect is below it.
  const double impossible = narrow ? usual * kTolerance : usual / kTolerance;
  return std::max((aspect - impossible) / (usual - impossible), 0.0);
}

}  // namespace

void suppress_scores(char_candidate_type& record, const Alphabet& alphabet, const CharSet& labels) {
  for (int k = 0; k < alphabet.size(); ++k) {
    if (labels.has(alphabet[k])) record.scores[k] = 0;
  }
}

void filter_scores_by_height(char_candidate_type& record, const Alphabet& alphabet,
                             int typical_height) {
  // The division rounds down, so a typical height of 33 gives 19. The two tests are independent,
  // and one record can fail both.
  const int least_letter_height = 6 * typical_height / 10;
  if (record.rise() >= least_letter_height) suppress_scores(record, alphabet, kLowMarks);
  if (record.height() < least_letter_height) suppress_scores(record, alphabet, kFullHeight);
}

void filter_scores_by_aspect(char_candidate_type& record, const Alphabet& alphabet) {
  const double aspect = static_cast<double>(record.width()) / record.height();
  const bool reads_small_letters = alphabet.has('a');
  for (int k = 0; k < alphabet.size(); ++k) {
    // A capital may stand for its small letter too, and a w is much wider than a W.
    const char small = to_lower(alphabet[k]);
    // If 'c' is missing from an alphabet that has 'a', a box of aspect 1.0 gives 'C' only about
    // 0.85 by its own limits but 1 by those of 'c', and the better one counts.
    const bool both_cases = reads_small_letters && !alphabet.has(small) && small != 'l';
    record.scores[k] *=
        std::max(plausibility(aspect, alphabet[k]), both_cases ? plausibility(aspect, small) : 0);
  }
}

}  // namespace eqpx::textread

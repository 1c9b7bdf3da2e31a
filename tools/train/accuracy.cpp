/*
 * Examines a network on freshly made random examples and reports the result as one row of a
 * Markdown table. A course is first cut down to its measured lessons, then examined at a fair
 * harshness and at full harshness, and each tally becomes four percentage cells. The row's first
 * cell is also the key by which an older row is found and replaced.
 */
#include "tools/train/accuracy.h"

#include <cstdio>

namespace train {
namespace {

constexpr int kExamples = 12'000;
constexpr double kFairHarshness = 0.35;

struct Tally {
  int genuine = 0;
  int right = 0;
  // Unsure answers to genuine examples fall in neither of these two counts, so together they may
  // stay below `genuine`.
  int sure_and_right = 0;
  int sure_and_wrong = 0;
  int junk = 0;
  int junk_taken = 0;
};

Tally examine(const Course& course, eqpx::NetworkRegistry networks, Studio studio) {
  Tally tally;
  for (int i = 0; i < kExamples; ++i) {
    const Example example = course.make_example(studio);
    const eqpx::Ranking ranking =
        eqpx::argmax_scores(eqpx::run_char_network(example.grid, networks, 1, course.averaging));
    const char answer = course.alphabet[ranking.best];
    const bool sure = ranking.margin > course.sure_margin;
    if (example.label == 0) {
      ++tally.junk;
      // Junk counts as taken only when the network is sure of a real character; a sure garbage
      // label is a correct refusal.
      tally.junk_taken += sure && answer != course.garbage_label;
    } else {
      ++tally.genuine;
      tally.right += answer == example.label;
      (answer == example.label ? tally.sure_and_right : tally.sure_and_wrong) += sure;
    }
  }
  return tally;
}

std::string percent_cell(int count, int total) {
  // A course without junk lessons, for example, has no total to divide by and gets a blank cell.
  if (total == 0) return " |";
  char cell[16];
  std::snprintf(cell, sizeof cell, " %.1f |", 100.0 * count / total);
  return cell;
}

}  // namespace

std::string measure_accuracy(const Course& course, eqpx::NetworkRegistry networks,
                             const FontLibrary& held_out) {
  Course exam = course;
  // Only the copy loses its lessons; the caller's course keeps them.
  std::erase_if(exam.lessons, [](const Lesson& lesson) { return !lesson.measured; });
  char margin[16];
  std::snprintf(margin, sizeof margin, " %.2f |", course.sure_margin);
  std::string row = "| " + std::string(course.name) + " | " +
                    (course.slot >= 0 ? std::to_string(course.slot) : "") + " |" + margin;
  for (double harshness : {kFairHarshness, 1.0}) {
    const Tally tally = examine(exam, networks, {held_out, Random("examination"), harshness});
    row += percent_cell(tally.right, tally.genuine) +
           percent_cell(tally.sure_and_right, tally.genuine) +
           percent_cell(tally.sure_and_wrong, tally.genuine) +
           percent_cell(tally.junk_taken, tally.junk);
  }
  return row;
}

std::string with_row(std::string page, const std::string& row) {
  // The key runs through the second bar, as in "| name |", so a name that merely begins alike does
  // not match.
  const size_t start = page.find(row.substr(0, row.find('|', 1) + 1));
  if (start == page.npos) return page + row + '\n';
  // The newline itself stays. On a last line without one, the count runs past the end and replace
  // stops at the end of the page.
  return page.replace(start, page.find('\n', start) - start, row);
}

}  // namespace train

/*
 * Draws training examples lesson by lesson, turns them into the scores the outputs should give,
 * and gathers the courses of all four kinds into one list.
 */
#include "tools/train/courses/course.h"

#include <algorithm>

namespace train {

Example Course::make_example(Studio& studio) const {
  double total = 0;
  for (const Lesson& lesson : lessons) total += lesson.share;
  double remaining = studio.random.uniform(0, total);
  // Shares are weights and need not add up to 100: with shares 80, 5 and 15, a draw of 83 falls to
  // 3, then to -2, and takes the second lesson. The search stops short of the last lesson, which
  // takes whatever is left, rounding included, so there must be at least one.
  const auto chosen = std::find_if(lessons.begin(), lessons.end() - 1, [&](const Lesson& lesson) {
    return (remaining -= lesson.share) < 0;
  });
  // Retrying the same lesson keeps failed attempts from eating into its share.
  while (true) {
    if (const std::optional<Example> example = chosen->make(studio)) return *example;
  }
}

void Course::write_targets(const Example& example, std::span<float> targets) const {
  // Short of 0 and 1, so that the weights stay small and the runners-up keep their order.
  constexpr float kLeast = 0.0003f;
  constexpr float kMost = 0.997f;
  // Without a garbage label, junk keeps the label 0, which matches no letter, and every output is
  // taught kLeast.
  const char label = example.label ? example.label : garbage_label;
  for (size_t k = 0; k < alphabet.size(); ++k) {
    const float score = alphabet[k] == label             ? example.score
                        : alphabet[k] == example.partner ? example.partner_score
                                                         : 0;
    targets[k] = std::clamp(score, kLeast, kMost);
  }
}

Course char_course(int slot, const eqpx::Sampling& sampling, double millions) {
  return {.name = eqpx::kCharBlobNames[slot],
          .slot = slot,
          .alphabet = eqpx::kCharAlphabets[slot],
          .averaging = sampling.averaging,
          .millions = millions};
}

std::optional<Example> label_print(const std::optional<Print>& print, char label, Studio& studio) {
  if (!print) return std::nullopt;
  return Example{sample_print(*print, studio.random), label};
}

std::vector<Course> all_courses() {
  std::vector<Course> courses;
  for (const auto& group : {band_courses(), text_courses(), card_courses(), page_courses()}) {
    courses.insert(courses.end(), group.begin(), group.end());
  }
  // Courses of equal length keep the order of the groups above.
  std::stable_sort(courses.begin(), courses.end(),
                   [](const Course& a, const Course& b) { return a.millions > b.millions; });
  return courses;
}

}  // namespace train

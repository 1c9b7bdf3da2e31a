/*
 * Samples a box into a grid, scores it with networks from a registry and turns one network's
 * scores into its three best labels. The single-slot calls end in classify_char_grid, which does
 * the ranking; the query call leaves raw scores and returns the grid for reuse.
 */
#include "engine/text/network/char_classifier.h"

namespace eqpx {
namespace {

// Starts from the runner-up, which is what comes back when no other output is left. Among equal
// scores the lowest index wins.
int find_third(const Scores& scores, const Ranking& ranking) {
  int third = ranking.second;
  double third_score = -1;
  for (int k = 0; k < scores.size(); ++k) {
    if (k != ranking.best && k != ranking.second && scores[k] > third_score) {
      third = k;
      third_score = scores[k];
    }
  }
  return third;
}

}  // namespace

CharReading classify_char_grid(int slot, const CharGrid& grid, const Averaging& averaging) {
  const NetworkRegistry registry = char_networks();
  const Scores scores = run_char_network(grid, registry, slot, averaging);
  // Without scores there is nothing to rank, so this returns before the alphabet is indexed.
  if (scores.size() == 0) return {};
  const Ranking ranking = argmax_scores(scores);
  const String& alphabet = registry[slot].alphabet;
  return {alphabet[ranking.best], alphabet[ranking.second], alphabet[find_third(scores, ranking)],
          ranking.margin, scores};
}

CharReading classify_char_with_net(int slot, ImageView image, Rect box, const Sampling& sampling) {
  return classify_char_grid(slot, sample_char_grid(image, box, sampling.grid), sampling.averaging);
}

CharGrid classify_char_box(NetworkRegistry registry, const NetworkQuery& query, ImageView image,
                           Rect box, SlotScores& scores, const GridOptions& options) {
  const CharGrid grid = sample_char_grid(image, box, options);
  run_char_network(grid, registry, query, scores);
  return grid;
}

}  // namespace eqpx

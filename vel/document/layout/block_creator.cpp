#include "vel/document/layout/block_creator.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tavex::vel::document {
namespace {

// The least squared distance between an end of one interval and an end of the other.
float squaredEndDistance(int from_a, int to_a, int from_b, int to_b) {
  const auto squared = [](int a, int b) {
    const float difference = static_cast<float>(a) - static_cast<float>(b);
    return difference * difference;
  };
  return std::min(
      {squared(from_a, from_b), squared(from_a, to_b), squared(to_a, from_b), squared(to_a, to_b)});
}

// Grows blocks from seeds. Each waiting word remembers its nearest block, which is brought up to
// date as other words are placed, so that no pass has to measure anything again.
class Clustering {
 public:
  Clustering(const Groups<int>& lines, const std::vector<Element>& elements, float factor) {
    for (int line = 0; line < std::ssize(lines); ++line) {
      for (const int position : lines[line]) {
        const Rectangle& box = elements.at(position).getRectangle();
        const float height = static_cast<float>(box.bottom) - static_cast<float>(box.top);
        words_.push_back(
            {.position = position, .line = line, .box = box, .reach = height * factor});
      }
    }
  }

  std::vector<Block> run() {
    for (Word& seed : words_) {
      if (seed.placed) continue;
      blocks_.emplace_back();
      place(seed, blocks_.size() - 1);
      while (placeWordsWithinReach()) {
      }
    }
    std::vector<Block> result(blocks_.size());
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
      for (auto& [line, positions] : blocks_[block]) {
        result[block].push_back({std::move(positions), line});
      }
    }
    return result;
  }

 private:
  struct Word {
    int position;
    int line;
    Rectangle box;
    float reach;
    bool placed = false;
    std::size_t nearest_block = 0;
    float nearest_distance = BlockCreator::kFarAway;
  };

  bool placeWordsWithinReach() {
    bool changed = false;
    for (Word& word : words_) {
      if (word.placed || !(word.nearest_distance < word.reach)) continue;
      place(word, word.nearest_block);
      changed = true;
    }
    return changed;
  }

  void place(Word& word, std::size_t block) {
    word.placed = true;
    blocks_[block][word.line].push_back(word.position);
    for (Word& other : words_) {
      if (other.placed) continue;
      // Of two blocks at one distance the older wins.
      const float distance = BlockCreator::RectDistance(word.box, other.box);
      if (std::pair(distance, block) < std::pair(other.nearest_distance, other.nearest_block)) {
        other.nearest_distance = distance;
        other.nearest_block = block;
      }
    }
  }

  std::vector<Word> words_;
  std::vector<std::map<int, std::vector<int>>> blocks_;  // Positions by line.
};

}  // namespace

bool BlockCreator::DetectBlock(const Document& document, float factor) {
  factor_ = factor;
  computePageLineElementIndices(document);
  elements_ = document.getElements();
  page_blocks_.clear();
  for (int page = 0; page < std::ssize(document.getPages()); ++page) {
    DetectBlockInPage(GetLineElements(page), factor);
  }
  return true;
}

void BlockCreator::DetectBlockInPage(const Groups<int>& lines, float factor) {
  factor_ = factor;
  page_blocks_.push_back(ComputeBlocks(lines));
}

std::vector<Block> BlockCreator::ComputeBlockInPage(const Groups<int>& lines,
                                                    const std::vector<Element>& elements,
                                                    float factor) {
  factor_ = factor;
  elements_ = elements;
  return ComputeBlocks(lines);
}

std::vector<Block> BlockCreator::ComputeBlocks(const Groups<int>& lines) const {
  return Clustering(lines, elements_, factor_).run();
}

float BlockCreator::RectDistance(const Rectangle& a, const Rectangle& b) {
  // A corner's column and row are free choices, so the nearest pair is nearest along each axis.
  return std::sqrt(squaredEndDistance(a.left, a.right, b.left, b.right) +
                   squaredEndDistance(a.top, a.bottom, b.top, b.bottom));
}

float BlockCreator::ClusterDistance(std::span<const Rectangle> cluster,
                                    const Rectangle& rectangle) {
  float least = kFarAway;
  for (const Rectangle& member : cluster) least = std::min(least, RectDistance(member, rectangle));
  return least;
}

Rectangle BlockCreator::GetRectangle(int position, float& character_width) const {
  const Element& element = elements_.at(position);
  const std::size_t characters = std::max<std::size_t>(element.getToken().size(), 1);
  character_width =
      static_cast<float>(element.getRectangle().width()) / static_cast<float>(characters);
  return element.getRectangle();
}

bool BlockCreator::testblock(Document& document) {
  constexpr float kFactor = 2.5f;
  DetectBlock(document, kFactor);
  for (const std::vector<Block>& blocks : page_blocks_) {
    for (std::size_t number = 0; number < blocks.size(); ++number) {
      for (const BlockLine& line : blocks[number]) addAsFields(document, line.elements, number);
    }
  }
  return true;
}

}  // namespace tavex::vel::document

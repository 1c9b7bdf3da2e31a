// Clusters the words of each page into text blocks, by distances measured in word heights.
#pragma once

#include <span>
#include <vector>

#include "vel/document/layout/line_creator.h"

namespace tavex::vel::document {

// The words that a block has on one text line.
struct BlockLine {
  std::vector<int> elements;  // Positions, in the order in which they joined the block.
  int line = 0;               // The position of the text line among its page's lines.

  bool operator==(const BlockLine&) const = default;
};

// From the top line down.
using Block = std::vector<BlockLine>;

// A word joins the nearest block when that is closer than `factor` times the word's own height.
// The creator works on a copy of the elements; positions outside that copy throw.
class BlockCreator : public LineCreator {
 public:
  // What ClusterDistance gives for an empty cluster.
  static constexpr float kFarAway = 1e30f;

  // Replaces getPageBlocks() by the blocks of each page of `document`. Returns true.
  bool DetectBlock(const Document& document, float factor);
  // Appends the blocks of further lines, over the elements already held, to getPageBlocks().
  void DetectBlockInPage(const Groups<int>& lines, float factor);
  const std::vector<std::vector<Block>>& getPageBlocks() const { return page_blocks_; }

  // The blocks of `lines` over `elements`, which replace those held.
  std::vector<Block> ComputeBlockInPage(const Groups<int>& lines,
                                        const std::vector<Element>& elements, float factor);
  // The same with the elements and the factor of the last detection.
  std::vector<Block> ComputeBlocks(const Groups<int>& lines) const;

  // The least distance between a corner of `a` and a corner of `b`.
  static float RectDistance(const Rectangle& a, const Rectangle& b);
  static float ClusterDistance(std::span<const Rectangle> cluster, const Rectangle& rectangle);

  // The rectangle of the element at `position`, and the mean width of its characters.
  Rectangle GetRectangle(int position, float& character_width) const;
  Groups<int> GetLineElements(int page_index) const {
    return getDocumentLineElementIndex(page_index);
  }

  // Makes the blocks visible: adds each word as a field labelled with the number of its block.
  bool testblock(Document& document);

 private:
  std::vector<Element> elements_;
  std::vector<std::vector<Block>> page_blocks_;
  float factor_ = 0;
};

}  // namespace tavex::vel::document

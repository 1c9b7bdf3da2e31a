// The faces that the networks learn from, and those kept back to measure them.
#pragma once

#include <vector>

#include "tools/train/render/face.h"
#include "tools/train/render/random.h"

namespace train {

// What a face may be asked for. A face has one or more.
enum Role : unsigned {
  kSerif = 1 << 0,
  kSans = 1 << 1,
  kMono = 1 << 2,
  kArialBold = 1 << 3,
  kHelveticaBold = 1 << 4,
  kBoldSans = 1 << 5,  // Given to the upright bold faces of kSans.
  kOcrB = 1 << 6,
  kCodeLine = 1 << 7,
  kEmbossed = 1 << 8,
  kEmbossedSmall = 1 << 9,  // Like the plainer digits of a card's dates.
  kHand = 1 << 10,
  kChinese = 1 << 11,
  kKorean = 1 << 12,
  kArabic = 1 << 13,
  kText = kSerif | kSans | kMono,
};

enum class FontSet { kTraining, kHeldOut };

class FontLibrary {
 public:
  // Throws if a font is not installed.
  explicit FontLibrary(FontSet set);

  // A face with any of the `roles`; common faces come up more often.
  Face& pick(unsigned roles, Random& random) const;

 private:
  void add(std::unique_ptr<Face> face, unsigned roles, double weight);
  void add_drawn_faces(FontSet set);

  struct Entry {
    std::unique_ptr<Face> face;
    unsigned roles;
    double weight;
  };
  std::vector<Entry> entries_;
};

}  // namespace train

// The three document sizes of ICAO 9303, by the ids that configurations give them.
#pragma once

namespace tavex::vel::mrz {

// Any other id stands for a size that the configuration describes.
enum StandardSize : int {
  TD1 = 101,  // Three lines of 30 characters.
  TD2 = 102,  // Two lines of 36.
  TD3 = 103,  // Two lines of 44.
};

constexpr bool isStandardSize(int id) { return id >= TD1 && id <= TD3; }

inline constexpr int kTd1LineCount = 3;
inline constexpr int kTd2Td3LineCount = 2;
inline constexpr int kTd1LineLength = 30;
inline constexpr int kTd2LineLength = 36;
inline constexpr int kTd3LineLength = 44;

constexpr int lineCountOf(StandardSize size) {
  return size == TD1 ? kTd1LineCount : kTd2Td3LineCount;
}
constexpr int lineLengthOf(StandardSize size) {
  return size == TD1 ? kTd1LineLength : size == TD2 ? kTd2LineLength : kTd3LineLength;
}

}  // namespace tavex::vel::mrz

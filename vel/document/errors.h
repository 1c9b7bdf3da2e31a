// The texts of the std::runtime_error failures that the document model raises.
#pragma once

namespace tavex::vel::document::errors {

inline constexpr char kInvalidDocument[] = "[05001] The document is invalid.";
inline constexpr char kInvalidPageIndex[] = "[05002] The page index is invalid.";
inline constexpr char kInvalidRectangle[] = "[05003] The rectangle is invalid.";
inline constexpr char kInvalidElement[] = "[05005] The element is invalid.";
inline constexpr char kInvalidId[] = "[05006] The id is invalid.";
inline constexpr char kInvalidField[] = "[05007] The field is invalid.";
inline constexpr char kInvalidName[] = "[05008] The name is invalid.";
inline constexpr char kInvalidLabel[] = "[05009] The label is invalid.";
inline constexpr char kInvalidTableRow[] = "[05010] The table row is invalid.";
inline constexpr char kInvalidVersion[] = "[05011] The version number is invalid.";

}  // namespace tavex::vel::document::errors

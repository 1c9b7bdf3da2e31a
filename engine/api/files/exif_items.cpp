/*
 * Holds the fixed tables that decide which EXIF items can pass between a directory and the
 * metadata text, and with what type, element count and label. exif_items hands out one whole
 * table, which the writer walks while it looks for each label in the text. find_exif_item goes the
 * other way for the reader, from a stored tag to its entry, and searches all three tables.
 * Everything here is constant, so calls share no changing state and can come in any order.
 */
#include "engine/api/files/exif_items.h"

#include <algorithm>

namespace eqpx {
namespace {

using enum ExifType;

// Counts are in elements, not numbers or bytes: exactly(3) of a rational means six numbers, or 24
// bytes.
constexpr CountRange exactly(uint32_t count) { return {count, count}; }
constexpr CountRange kOne = exactly(1);
// The lower bound of 1 matters: an entry without elements makes no line when read, and a numeric
// line without digits is refused when written, unless the text turns the count check off.
constexpr CountRange kAny = {1, UINT32_MAX};
// Gives the last field of a table row a readable name. The reader still prints such an item, but
// parse_directory passes over it, so a changed line in the text never reaches the encoded
// directory.
constexpr bool kReadOnly = true;

// Hosts know the labels by their spelling, mistakes included.
constexpr ExifItem kMainItems[] = {
    {270, kAscii, kAny, "Image Title: "},   {271, kAscii, kAny, "Manufacturer: "},
    {272, kAscii, kAny, "Model: "},         {274, kShort, kOne, "Orientation: ", kReadOnly},
    {305, kAscii, kAny, "Software Used: "}, {306, kAscii, exactly(20), "File_Change_Date_Time: "},
    {315, kAscii, kAny, "Artist: "},        {33432, kAscii, kAny, "Copyright: "},
};

// Rows must stay in ascending order of tag, because parse_directory emits entries in table order.
// Items of type kUndefined travel as decimal byte values, not as characters: the version "0220" is
// printed as "48, 50, 50, 48". The count of 20 for the date items is the 19 characters of
// "YYYY:MM:DD HH:MM:SS" and the terminating zero.
constexpr ExifItem kExifItems[] = {
    {33434, kRational, kOne, "Exposure Time: "},
    {33437, kRational, kOne, "F-Number: "},
    {34850, kShort, kOne, "Exposure Program: "},
    {34852, kAscii, kAny, "Spectral Sensitivity: "},
    {34855, kShort, kAny, "ISO Speed Rating: "},
    {34856, kUndefined, kAny, "Opto-Electric Conversion Factor: "},
    {36864, kUndefined, exactly(4), "EXIF Version: "},
    {36867, kAscii, exactly(20), "Original Date Time: "},
    {36868, kAscii, exactly(20), "Digitized Date Time: "},
    {37377, kSignedRational, kOne, "Shutter Speed Value: "},
    {37378, kRational, kOne, "Aperture Value: "},
    {37379, kSignedRational, kOne, "Brightness Value: "},
    {37380, kSignedRational, kOne, "Exposure Bias Value: "},
    {37381, kRational, kOne, "Max Lens Aperature: "},
    {37382, kRational, kOne, "Subject Distance: "},
    {37383, kShort, kOne, "Metering Mode: "},
    {37384, kShort, kOne, "Light Source: "},
    {37385, kShort, kOne, "Flash: "},
    {37386, kRational, kOne, "Lens Focal Length: "},
    {37396, kShort, {2, 4}, "Subject Area: "},
    {37500, kUndefined, kAny, "Manufacturer Notes: "},
    {37510, kUndefined, kAny, "User Comments: "},
    {37520, kAscii, kAny, "Sub-Second Date Time: "},
    {37521, kAscii, kAny, "Original Date Time Sub-Second: "},
    {37522, kAscii, kAny, "Digitized Date Time Sub-Second: "},
    {40960, kUndefined, exactly(4), "FlashPix Version: "},
    {41483, kRational, kOne, "Flash Energy: "},
    {41484, kUndefined, kAny, "Spatial Frequency Response: "},
    {41486, kRational, kOne, "Focal Plane X Resolution: ", kReadOnly},
    {41487, kRational, kOne, "Focal Plane Y Resolution: ", kReadOnly},
    {41488, kShort, kOne, "Focal Plane Resolution Unit: ", kReadOnly},
    {41492, kShort, exactly(2), "Subject Location: "},
    {41493, kRational, kOne, "Exposure Index: "},
    {41495, kShort, kOne, "Sensing Method: "},
    {41728, kUndefined, kOne, "File Source: "},
    {41729, kUndefined, kOne, "Scene Type: "},
    {41730, kUndefined, kAny, "CFA Pattern: "},
    {41985, kShort, kOne, "Custom Rendered: "},
    {41986, kShort, kOne, "Exposure Mode: "},
    {41987, kShort, kOne, "White Balance: "},
    {41988, kRational, kOne, "Digital Zoom Ratio: "},
    {41989, kShort, kOne, "Focal Length 35mm Film: "},
    {41990, kShort, kOne, "Scene Capture Type: "},
    {41991, kRational, kOne, "Gain Control: "},
    {41992, kShort, kOne, "Contrast: "},
    {41993, kShort, kOne, "Saturation: "},
    {41994, kShort, kOne, "Sharpness: "},
    {41995, kUndefined, kAny, "Device Setting Description: "},
    {41996, kShort, kOne, "Subject Distance Range: "},
    {42016, kAscii, exactly(33), "Unique Image ID: "},
};

// These tags run from 0 to 30, below those of the other two tables, so a tag alone tells which
// table an item belongs to. A reference is one letter and its terminating zero, hence the count of
// 2. A position is three rationals, printed for instance as "48/1, 51/1, 30/1".
constexpr ExifItem kGpsItems[] = {
    {0, kByte, exactly(4), "GPS Tag Version: "},
    {1, kAscii, exactly(2), "GPS Latitude Reference: "},
    {2, kRational, exactly(3), "GPS Latitude: "},
    {3, kAscii, exactly(2), "GPS Longitude Reference: "},
    {4, kRational, exactly(3), "GPS Longitude: "},
    {5, kByte, kOne, "GPS Altitude Reference: "},
    {6, kRational, kOne, "GPS Altitude: "},
    {7, kRational, exactly(3), "GPS Time Stamp: "},
    {8, kAscii, kAny, "GPS Satellites: "},
    {9, kAscii, exactly(2), "GPS Status: "},
    {10, kAscii, exactly(2), "GPS Measure Mode: "},
    {11, kRational, kOne, "GPS Measurement Precision: "},
    {12, kAscii, exactly(2), "GPS Speed Reference: "},
    {13, kRational, kOne, "GPS Receiver Speed: "},
    {14, kAscii, exactly(2), "GPS Track Reference: "},
    {15, kRational, kOne, "GPS Movement Track: "},
    {16, kAscii, exactly(2), "GPS Image Direction Reference: "},
    {17, kRational, kOne, "GPS Image Direction: "},
    {18, kAscii, kAny, "GPS Map Datum: "},
    {19, kAscii, exactly(2), "GPS Destination Latitude Reference: "},
    {20, kRational, exactly(3), "GPS Destination Latitude: "},
    {21, kAscii, exactly(2), "GPS Destination Longitude Reference: "},
    {22, kRational, exactly(3), "GPS Destination Longitude: "},
    {23, kAscii, exactly(2), "GPS Destination Bearing Reference: "},
    {24, kRational, kOne, "GPS Destination Bearing: "},
    {25, kAscii, exactly(2), "GPS Destination Distance Reference: "},
    {26, kRational, kOne, "GPS Destination Distance: "},
    {27, kUndefined, kAny, "GPS Processing Method: "},
    {28, kUndefined, kAny, "GPS Area Information: "},
    {29, kAscii, exactly(11), "GPS Date Stamp: "},
    {30, kShort, kOne, "GPS Differential Correction: "},
};

}  // namespace

// The span views a constant table that lasts as long as the program, so callers may keep it.
std::span<const ExifItem> exif_items(ExifDirectoryKind kind) {
  if (kind == ExifDirectoryKind::kMain) return kMainItems;
  if (kind == ExifDirectoryKind::kExif) return kExifItems;
  // Also the answer for any kind that is not tested above; a new kind needs a test of its own.
  return kGpsItems;
}

const ExifItem* find_exif_item(uint16_t tag) {
  using enum ExifDirectoryKind;
  // The order of the kinds does not affect the result, as no tag stands in two tables. A new row
  // has to keep it so, or the later table's item could never be found from its tag.
  for (ExifDirectoryKind kind : {kMain, kExif, kGps}) {
    const std::span<const ExifItem> items = exif_items(kind);
    const auto found = std::ranges::find(items, tag, &ExifItem::tag);
    // Points into the constant table itself, not into the local span, and so stays valid after the
    // return.
    if (found != items.end()) return &*found;
  }
  // An unknown tag is a normal case: the reader leaves such an entry out.
  return nullptr;
}

}  // namespace eqpx

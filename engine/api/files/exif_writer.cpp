// From the metadata text to EXIF directories.

#include <algorithm>

#include "engine/api/files/exif.h"
#include "engine/core/text.h"

namespace eqpx {
namespace {

// A text shorter than its item's fixed length is padded with zeros.
Vector<uint32_t> parse_ascii(std::string_view value, CountRange count) {
  const ByteSpan bytes = bytes_of(value);
  Vector<uint32_t> numbers(bytes.begin(), bytes.end());
  // The added 1 is the terminating zero, so an empty value still counts one element. For an item
  // of exactly 20, a value of 10 characters grows to 20, while one of 20 characters becomes 21 and
  // fails the count check.
  numbers.resize(std::max<size_t>(value.size() + 1, count.min));
  return numbers;
}

// Every run of digits is a number; all else separates. Shorts are printed with a sign, so an ISO
// speed of 51200 arrives as -14336 and has to wrap back.
Vector<uint32_t> parse_numbers(std::string_view value, ExifType type) {
  const bool is_signed = type == ExifType::kShort || type == ExifType::kSignedRational;
  Vector<uint32_t> numbers;
  for (size_t i = 0; i < value.size(); ++i) {
    if (!is_digit(value[i])) continue;
    // For the unsigned types a minus sign is just another separator.
    const bool negative = is_signed && i > 0 && value[i - 1] == '-';
    uint32_t number = 0;
    // Leaves i on the character after the run, which the outer loop's increment then skips. That
    // loses nothing, as it is no digit, and the sign test looks back at it.
    for (; i < value.size() && is_digit(value[i]); ++i) number = number * 10 + (value[i] - '0');
    numbers.push_back(negative ? 0 - number : number);
  }
  // Drops a numerator left without a denominator: "1/250, 3" as a rational keeps 1 and 250 only.
  numbers.resize(numbers.size() - numbers.size() % numbers_per_element(type));
  return numbers;
}

uint32_t element_count(const ExifEntry& entry) {
  return entry.numbers.size() / numbers_per_element(entry.type);
}

// Appends one entry for each writable item whose label is in the text. Entries come out in table
// order, not text order, which gives the ascending tags that TIFF requires. After a failure the
// directory keeps the entries parsed so far, so callers should not use it.
Status parse_directory(std::string_view text, ExifDirectoryKind kind, ExifDirectory& directory) {
  // The unchecked label counts wherever it stands in the text, and lifts the count check for every
  // item of this directory.
  const bool checked = text.find(kUncheckedLabel) == text.npos;
  for (const ExifItem& item : exif_items(kind)) {
    // Only the first occurrence of a label is used.
    const size_t label = text.find(item.label);
    if (item.read_only || label == text.npos) continue;
    const std::string_view rest = text.substr(label + item.label.size());
    const size_t end = rest.find('\n');
    // A label without a line end fails even when counts are not checked.
    if (end == rest.npos) return Status::kFileMetadata;

    const std::string_view value = rest.substr(0, end);
    directory.push_back({item.tag, item.type,
                         item.type == ExifType::kAscii ? parse_ascii(value, item.count)
                                                       : parse_numbers(value, item.type)});
    if (checked && !item.count.contains(element_count(directory.back()))) {
      return Status::kFileMetadata;
    }
  }
  return Status::kOk;
}

void append(Bytes& bytes, ByteSpan more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

}  // namespace

Status exif_ifds_from_text(std::string_view text, ExifDirectories& directories) {
  EQPX_TRY(parse_directory(text, ExifDirectoryKind::kMain, directories.main));
  EQPX_TRY(parse_directory(text, ExifDirectoryKind::kExif, directories.exif));
  return parse_directory(text, ExifDirectoryKind::kGps, directories.gps);
}

Bytes encode_directory(const ExifDirectory& directory, uint32_t offset, ByteOrder order,
                       int spare_entries) {
  // Counts the spare slots too, since the long values start behind them. With one entry and two
  // spare slots at offset 8, the table takes 2 + 3 * 12 = 38 bytes and the first long value lands
  // at 46.
  const size_t table_size = kEntryCountSize + (directory.size() + spare_entries) * kEntrySize;
  Bytes bytes;
  Bytes long_values;
  // Only real entries are counted, so readers do not see the spare slots.
  append_uint(bytes, directory.size(), kEntryCountSize, order);
  for (const ExifEntry& entry : directory) {
    append_uint(bytes, entry.tag, 2, order);
    append_uint(bytes, static_cast<uint32_t>(entry.type), 2, order);
    append_uint(bytes, element_count(entry), 4, order);
    Bytes value;
    for (uint32_t number : entry.numbers)
      append_uint(value, number, number_size(entry.type), order);
    if (value.size() <= kInlineValueSize) {
      // Short values are filled up with zeros at the end in either byte order, as TIFF places them
      // at the start of the field.
      value.resize(kInlineValueSize);
      append(bytes, value);
    } else {
      append_uint(bytes, offset + table_size + long_values.size(), 4, order);
      append(long_values, value);
    }
  }
  // Adds the zeroed spare slots. The offsets written above already assume them, so this has to
  // come before the long values.
  bytes.resize(table_size);
  append(bytes, long_values);
  return bytes;
}

Status jpeg_app1_from_text(std::string_view text, Bytes& payload) {
  constexpr ByteOrder kOrder = ByteOrder::kLittle;
  constexpr uint32_t kMainOffset = 8;
  ExifDirectories directories;
  EQPX_TRY(exif_ifds_from_text(text, directories));

  // The main directory always keeps room for both pointers, which fixes its size in advance.
  ExifDirectory& main = directories.main;
  // One slot for each pointer. Every link that adds an entry gives up a slot, so the encoded size
  // of the main directory stays at main_size.
  int spare_entries = 2;
  const size_t main_size = encode_directory(main, kMainOffset, kOrder, spare_entries).size();
  Bytes sub_directories;
  const auto link = [&](uint16_t pointer_tag, const ExifDirectory& directory) {
    if (directory.empty()) return;
    // Relies on the sub-directories following the main directory in the order they are linked.
    // With no main items, main_size is 2 + 2 * 12 = 26 and the first sub-directory stands at 8 +
    // 26 = 34.
    const uint32_t offset = kMainOffset + main_size + sub_directories.size();
    append(sub_directories, encode_directory(directory, offset, kOrder));
    // The pointer is a single long and fits inside its entry, so it adds nothing to the long
    // values and moves no offset.
    main.push_back({pointer_tag, ExifType::kLong, {offset}});
    --spare_entries;
  };
  // Both pointer tags are higher than any tag in the main table, and this one is the lower of the
  // two, so linking in this order keeps the main directory ascending.
  link(kExifPointerTag, directories.exif);
  link(kGpsPointerTag, directories.gps);
  // Tested after linking, so that a text with only Exif or GPS items still produces a payload.
  if (main.empty()) return Status::kOk;

  // The first six bytes are the marker's prefix and do not count in offsets; the 8-byte TIFF
  // header after them does, which is why kMainOffset is 8.
  payload = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, kMainOffset, 0, 0, 0};
  // Encoded again because the first pass, made only for its size, did not have the pointers yet.
  append(payload, encode_directory(main, kMainOffset, kOrder, spare_entries));
  append(payload, sub_directories);
  return Status::kOk;
}

}  // namespace eqpx

// From EXIF directories to the metadata text.

#include <algorithm>
#include <array>

#include "engine/api/files/exif.h"
#include "engine/core/text.h"

namespace eqpx {
namespace {

constexpr uint16_t kXResolutionTag = 282;
constexpr uint16_t kYResolutionTag = 283;
constexpr uint16_t kResolutionUnitTag = 296;

// In bytes. add_line cuts a longer value to this size instead of dropping it, which bounds the
// buffer in read_numbers whatever count the file claims: 65536 characters, 32768 shorts or 8192
// rationals.
constexpr uint32_t kMaxValueSize = 65536;

// A sound file has three. The limit also bounds the depth of the recursion.
constexpr size_t kMaxDirectories = 16;

// One directory entry as decoded from its 12 bytes, before anything in it has been checked.
struct StoredEntry {
  uint16_t tag;
  // Cast from the raw 16 bits, so it may match no enumerator. It is compared with an expected type
  // before any size is derived from it.
  ExifType type;
  uint32_t count;
  uint64_t value_field;  // Where the value stands or, if it is long, its offset.

  bool is_single(ExifType wanted) const { return type == wanted && count == 1; }
};

// The room that one element is granted in the text.
constexpr size_t printed_size(ExifType type) {
  // One character for each stored byte, since a text is printed without separators.
  if (type == ExifType::kAscii) return 1;
  if (type == ExifType::kShort) return 12;
  return numbers_per_element(type) == 2 ? 21 : 6;
}

String print_value(ExifType type, const Vector<uint32_t>& numbers) {
  String text;
  if (type == ExifType::kAscii) {
    // Stops at the first zero, so padding and whatever follows it stay out of the text.
    text.append(numbers.begin(), std::ranges::find(numbers, 0u));
    return text;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    // Within a rational the separator is a slash, between elements a comma: 1, 250, 3, 1 becomes
    // "1/250, 3/1".
    if (i > 0) text += i % numbers_per_element(type) != 0 ? "/" : ", ";
    long long number = numbers[i];
    // Shorts appear signed in the text, and parse_numbers reads the sign back. Bytes and unsigned
    // rationals keep their full positive range, which long long holds.
    if (type == ExifType::kShort) number = static_cast<int16_t>(number);
    if (type == ExifType::kSignedRational) number = static_cast<int32_t>(number);
    append_format(text, "%lld", number);
  }
  return text;
}

// Walks a directory and those it links to, in the order of the entries. read_directory and
// read_entry call each other, with visited_ as their shared guard; add_line puts known items into
// the text, and read_fraction collects the resolution on the side. The source and the text are
// held by reference and must outlive the reader.
class DirectoryReader {
 public:
  DirectoryReader(ByteSource& tiff, ByteOrder order, MetadataText& text)
      : tiff_(tiff), order_(order), text_(text) {}

  void read_directory(uint32_t offset) {
    // An offset seen before is not read again, which ends links that run in a circle and keeps
    // lines from being doubled. The limit counts all directories of one run, not just the nested
    // ones.
    if (visited_.size() == kMaxDirectories || std::ranges::count(visited_, offset) > 0) return;
    visited_.push_back(offset);
    // A count that cannot be read is taken as 0, and one of 32768 or more turns negative; either
    // way no entry is read.
    const auto count = static_cast<int16_t>(tiff_.read_uint(offset, 2, order_).value_or(0));
    for (int i = 0; i < count; ++i) {
      // Computed in 64 bits, so that an offset near the 32-bit limit cannot wrap round to the
      // start. With a directory at 8, entry 1 stands at 8 + 2 + 12 = 22.
      const uint64_t at = uint64_t{offset} + kEntryCountSize + i * kEntrySize;
      std::array<uint8_t, kEntrySize> bytes{};
      // A directory cut short by the end of the data keeps the lines of the entries before the
      // cut.
      if (!tiff_.read(at, bytes)) return;
      const ByteSpan fields = bytes;
      read_entry({.tag = static_cast<uint16_t>(load_uint(fields.subspan(0, 2), order_)),
                  .type = static_cast<ExifType>(load_uint(fields.subspan(2, 2), order_)),
                  .count = load_uint(fields.subspan(4, 4), order_),
                  .value_field = at + kEntryValueOffset});
    }
  }

  const ExifResolution& resolution() const { return resolution_; }

 private:
  void read_entry(const StoredEntry& entry) {
    if (entry.tag == kExifPointerTag || entry.tag == kGpsPointerTag) {
      // Pointers are followed from any directory and whatever their type says. The linked
      // directory is read at once, so its lines come before those of the entries that follow the
      // pointer.
      const uint32_t offset = tiff_.read_uint(entry.value_field, 4, order_).value_or(0);
      if (entry.count == 1 && offset != 0) read_directory(offset);
    } else if (entry.tag == kXResolutionTag) {
      read_fraction(entry, resolution_.x);
    } else if (entry.tag == kYResolutionTag) {
      read_fraction(entry, resolution_.y);
    } else if (entry.tag == kResolutionUnitTag && entry.is_single(ExifType::kShort)) {
      // Runs once, or not at all if the value cannot be read, which leaves the unit unset. A unit
      // of another type or count falls through to the table lookup, which does not know the tag,
      // and is dropped.
      for (uint32_t unit : read_numbers(entry)) resolution_.unit = static_cast<int16_t>(unit);
    } else if (const ExifItem* item = find_exif_item(entry.tag)) {
      add_line(*item, entry);
    }
  }

  void read_fraction(const StoredEntry& entry, std::optional<double>& value) {
    if (!entry.is_single(ExifType::kRational)) return;
    const Vector<uint32_t> parts = read_numbers(entry);
    // A single rational yields exactly two numbers, so parts[1] exists whenever parts is not
    // empty. A zero denominator leaves the value as it was.
    if (!parts.empty() && parts[1] != 0) value = static_cast<double>(parts[0]) / parts[1];
  }

  // Takes the entry by value because its count may be cut below.
  void add_line(const ExifItem& item, StoredEntry entry) {
    if (entry.type != item.type || !item.count.contains(entry.count)) return;
    entry.count = std::min(entry.count, kMaxValueSize / element_size(item.type));
    // Room is judged from the count alone, before the value is read, so an item that would not fit
    // costs no access to the data.
    if (!text_.has_room(item.label.size() + entry.count * printed_size(item.type))) return;
    // For a text item the first one found wins; numeric items are not tested for a repeated label.
    if (item.type == ExifType::kAscii && text_.contains(item.label)) return;
    const Vector<uint32_t> numbers = read_numbers(entry);
    if (!numbers.empty()) text_.add_line(item.label, print_value(item.type, numbers));
  }

  // Empty if the value lies outside the file.
  Vector<uint32_t> read_numbers(const StoredEntry& entry) {
    // Callers must have checked the type and bounded the count: is_single admits one element, and
    // add_line limits the value to kMaxValueSize.
    Bytes bytes(entry.count * element_size(entry.type));
    uint64_t at = entry.value_field;
    // Up to four bytes stand in the entry itself, so two shorts are read in place while three are
    // reached through an offset. An unreadable offset becomes UINT32_MAX rather than 0, where the
    // header stands.
    if (bytes.size() > kInlineValueSize) at = tiff_.read_uint(at, 4, order_).value_or(UINT32_MAX);
    Vector<uint32_t> numbers;
    if (!tiff_.read(at, bytes)) return numbers;
    const size_t size = number_size(entry.type);
    for (size_t i = 0; i < bytes.size(); i += size) {
      numbers.push_back(load_uint(ByteSpan(bytes).subspan(i, size), order_));
    }
    return numbers;
  }

  ByteSource& tiff_;
  ByteOrder order_;
  MetadataText& text_;
  Vector<uint32_t> visited_;
  ExifResolution resolution_;
};

}  // namespace

ExifResolution exif_ifds_to_text(ByteSource& tiff, ByteOrder order, uint32_t offset,
                                 MetadataText& text) {
  // A new reader for each call, so the list of visited directories starts empty.
  DirectoryReader reader(tiff, order, text);
  reader.read_directory(offset);
  return reader.resolution();
}

ExifResolution jpeg_app1_to_text(ByteSpan payload, MetadataText& text) {
  using namespace std::string_view_literals;
  std::string_view rest = text_of(payload);
  // Accepts one or two zeros after the name. A payload without the name is not refused here: it
  // may start directly with the TIFF header, which the next tests look for.
  if (rest.starts_with("Exif\0"sv)) rest.remove_prefix(rest.starts_with("Exif\0\0"sv) ? 6 : 5);

  // Some cameras write the number 42 in the wrong byte order.
  const bool big_endian = rest.starts_with("MM");
  // The size is tested first: the substr calls below rely on all 8 bytes of the header being
  // there.
  if (rest.size() < 8 || !(big_endian || rest.starts_with("II"))) return {};
  if (rest.substr(2, 2) != "*\0"sv && rest.substr(2, 2) != "\0*"sv) return {};

  const ByteOrder order = big_endian ? ByteOrder::kBig : ByteOrder::kLittle;
  // Built over what is left after the prefix, because offsets in the directories count from the
  // TIFF header and not from the start of the payload.
  ByteSource tiff(bytes_of(rest));
  return exif_ifds_to_text(tiff, order, load_uint(bytes_of(rest.substr(4, 4)), order), text);
}

}  // namespace eqpx

/*
 * Answers approximate string queries from a master file held in memory and one n-gram index per
 * n-gram count. Opening checks the header and keeps the strings, the n-gram settings and the
 * largest count, which tells the loading step which index files to try. A search cuts the query
 * into n-grams, lets the measure bound the counts and the matches needed, joins the lists of each
 * index in range and ranks the strings found by edit distance. Until the indexes are loaded, a
 * search finds nothing.
 */
#include "vel/database/similarity/reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "jnx/utilities/edit_distance.h"
#include "jnx/utilities/io.h"
#include "vel/database/similarity/memory_mapped_file.h"
#include "vel/database/similarity/overlap_join.h"

namespace tavex::vel::database::similarity {
namespace {

using hashdb::read_word;

constexpr std::string_view kMagic = "SSDB";
constexpr uint32_t kVersion = 2;

// Offsets of the 4-byte words read from the header. The last one ends at byte 36, which is
// kHeaderSize, so the length test at the start of find_fault covers each of them.
constexpr size_t kByteOrderOffset = 4;
constexpr size_t kVersionOffset = 8;
constexpr size_t kChunkSizeOffset = 12;
constexpr size_t kCharSizeOffset = 16;
constexpr size_t kNgramUnitOffset = 20;
constexpr size_t kMarksOffset = 24;
constexpr size_t kMaxSizeOffset = 32;
constexpr size_t kHeaderSize = 36;

// Far beyond any use. It keeps a damaged header from deciding how much a query allocates.
constexpr size_t kLongestNgramUnit = 1024;

// Only std::runtime_error counts as an unreadable file; other exceptions reach the caller of open.
std::optional<std::string> read_file(const std::string& path) {
  try {
    return jnx::utilities::Io::readWholeTextFile(path);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// What is wrong with a master file, or null.
const char* find_fault(std::string_view master) {
  if (master.size() < kHeaderSize || !master.starts_with(kMagic)) return "Incorrect file format";
  if (read_word(master, kByteOrderOffset) != hashdb::kByteOrderWord)
    return "Incompatible byte order";
  if (read_word(master, kVersionOffset) != kVersion) return "Incompatible stream version";
  // The header states the length of the whole file, so one that was cut short or has bytes
  // appended is refused.
  if (read_word(master, kChunkSizeOffset) != master.size()) return "Inconsistent chunk size";

  // A string has at most one n-gram for each of its bytes and begin marks.
  const size_t ngram_unit = read_word(master, kNgramUnitOffset);
  const bool has_sane_sizes =
      ngram_unit >= 1 && ngram_unit <= kLongestNgramUnit &&
      read_word(master, kMaxSizeOffset) <= master.size() + kLongestNgramUnit;
  return has_sane_sizes ? nullptr : "Incorrect file format";
}

// Nothing for an id, from a damaged index, that starts no terminated string.
std::optional<std::string_view> string_at(std::string_view master, uint32_t id) {
  const size_t end = master.find('\0', id);
  if (id < kHeaderSize || end == std::string_view::npos) return std::nullopt;
  return master.substr(id, end - id);
}

}  // namespace

bool reader::open(const std::string& path, uint32_t expected_char_size) {
  // The old database goes first, so a failed open leaves none behind. The new members are set only
  // after the last check.
  close();
  std::optional<std::string> master = read_file(path);
  if (!master) {
    error_text_ += "Failed to open the master file: " + path;
    return false;
  }
  if (const char* fault = find_fault(*master)) {
    error_text_ += fault;
    return false;
  }
  if (read_word(*master, kCharSizeOffset) != expected_char_size) return false;

  base_name_ = path;
  strings_ = std::move(*master);
  ngrams_of_ = {.ngram_unit = read_word(strings_, kNgramUnitOffset),
                .begin_end_marks = read_word(strings_, kMarksOffset) != 0};
  max_size_ = read_word(strings_, kMaxSizeOffset);
  return true;
}

void reader::LoadHashTable() {
  hash_tables_.clear();
  // One slot more than the largest count lets a count serve as the index; slot 0 stays closed.
  table_loaded_.assign(max_size_ + 1, false);
  // Built aside, so that an exception from a damaged index leaves hash_tables_ empty, and retrieve
  // then finds nothing.
  std::vector<hashdb::hashdb_base> tables(max_size_ + 1);
  for (size_t count = 1; count <= max_size_; ++count) {
    tables[count] = open_index(base_name_, count);
    table_loaded_[count] = tables[count].is_open();
  }
  hash_tables_ = std::move(tables);
}

hashdb::hashdb_base reader::open_index(const std::string& base, size_t count) {
  hashdb::hashdb_base table;
  memory_mapped_file_posix image;
  if (!image.open(base + "." + std::to_string(count) + ".cdb")) return table;
  // An empty file maps nothing, which the table refuses as too short.
  if (!image.resize(image.file_size())) return table;
  table.open(image.data(), image.size());
  return table;
}

void reader::close() {
  // Swapping with an empty string gives the memory back, which clear() need not do.
  std::string().swap(strings_);
  hash_tables_.clear();
  table_loaded_.clear();
  max_size_ = 0;
}

std::vector<Hit> reader::Search(std::string_view query, int measure_code, double alpha) const {
  if (measure_code < 0 || measure_code >= std::ssize(measure::kByCode)) return {};

  std::vector<Hit> hits;
  std::vector<uint32_t> row;
  for (uint32_t id : retrieve(query, measure::kByCode[measure_code], alpha)) {
    if (const auto text = string_at(strings_, id)) {
      hits.emplace_back(jnx::utilities::editDistance(query, *text, row), *text);
    }
  }
  std::ranges::sort(hits);
  return hits;
}

std::vector<uint32_t> reader::retrieve(std::string_view query, const measure::Measure& measure,
                                       double alpha) const {
  // Written as a negated range so that a NaN threshold is refused too.
  if (hash_tables_.empty() || (measure.uses_threshold && !(alpha > 0 && alpha <= 1))) return {};
  const std::vector<std::string> ngrams = ngrams_of_(query);
  if (ngrams.empty()) return {};

  // The bounds stay doubles until they are clamped: a tiny threshold makes them infinite.
  const auto query_count = static_cast<double>(ngrams.size());
  const double smallest = std::max(std::ceil(measure.smallest_count(query_count, alpha)), 1.0);
  // Clamping to max_size_ keeps the count within the tables. The cast in the loop then rounds
  // down, so a bound of 7.8 ends at 7.
  const double largest = std::min<double>(measure.largest_count(query_count, alpha), max_size_);

  std::vector<uint32_t> ids;
  for (auto count = static_cast<size_t>(smallest); count <= static_cast<size_t>(largest); ++count) {
    const double needed = std::ceil(measure.needed_matches(query_count, count, alpha));
    // overlapjoin first merges ngrams - needed + 1 lists. With 5 n-grams, needed = 3 gives 3
    // lists, but needed = 0 would give 6 and run past the end, and a number well above 5 would
    // wrap around.
    if (table_loaded_[count] && needed >= 1 && needed <= query_count) {
      overlapjoin(hash_tables_[count], ngrams, static_cast<size_t>(needed), ids);
    }
  }
  return ids;
}

}  // namespace tavex::vel::database::similarity

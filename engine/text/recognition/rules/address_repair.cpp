#include "engine/text/recognition/rules/address_repair.h"

namespace eqpx::textread {
namespace {

// One edit for each wrong character: '.' keeps it, 'S' substitutes it, 'X' deletes it, a run of 'C'
// is combined into one, and a digit splits it into that many.
struct Correction {
  std::string_view wrong;
  std::string_view right;
  std::string_view edits;
};

constexpr Correction address_corrections[] = {
    {" RO", " RD", "..S"},
    {" ROAO", " ROAD", "....S"},
    {" C1", " CT", "..S"},
    {" 3PRING", " SPRING", ".S....."},
    {" VILIAGE", " VILLAGE", "....S..."},
    {" IDI", " 101", ".SSS"},
    {" CHUPCH", " CHURCH", "....S.."},
    {" GOUNTY", " COUNTY", ".S....."},
    {" AVJE", " AVE", "...X."},
    {" AVIE", " AVE", "...X."},
    {" IJNIT", " UNIT", ".CC..."},
    {" IINIT", " UNIT", ".CC..."},
    {" IIPT", " APT", ".CC.."},
    {" DRWE", " DRIVE", "...2."},
    {" WLLS", " HILLS", ".2..."},
};

Chars corrected(std::span<const char_candidate_type> word, const Correction& correction,
                const Repertoire& repertoire) {
  Chars result;
  for (size_t i = 0; i < word.size(); ++i) {
    const char edit = correction.edits[i];
    if (edit == 'X') continue;
    if (edit == 'C' && correction.edits[i - 1] == 'C') {
      result.back().box() = result.back().united_with(word[i]);
      continue;
    }
    const int parts = is_digit(edit) ? edit - '0' : 1;
    const int part_width = word[i].width() / parts;
    for (int part = 0; part < parts; ++part) {
      char_candidate_type record = word[i];
      record.left += part * part_width;
      if (part + 1 < parts) record.right = record.left + std::max(part_width - 1, 0);
      if (edit != '.') replace_char_candidate(record, repertoire, correction.right[result.size()]);
      result.push_back(record);
    }
  }
  return result;
}

}  // namespace

void repair_address(Chars& chars, const Repertoire& repertoire) {
  for (const Correction& correction : address_corrections) {
    const size_t length = correction.wrong.size();
    String text = written_text(chars);
    for (size_t at = 0; (at = text.find(correction.wrong, at)) != text.npos; ++at) {
      if (at + length < text.size() && text[at + length] != ' ') continue;
      if (correction.right.size() > length && is_full(chars)) continue;
      const auto first = chars.begin() + static_cast<ptrdiff_t>(at);
      const Chars word = corrected({first, length}, correction, repertoire);
      chars.insert(chars.erase(first, first + static_cast<ptrdiff_t>(length)), word.begin(),
                   word.end());
      text = written_text(chars);
    }
  }
}

}  // namespace eqpx::textread

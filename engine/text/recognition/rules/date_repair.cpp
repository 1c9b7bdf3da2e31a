#include "engine/text/recognition/rules/date_repair.h"

#include "engine/text/recognition/language/month_names.h"
#include "engine/text/recognition/templates/template_walk.h"

namespace eqpx::textread {
namespace {

constexpr int days_in_month[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Of values that score the same, the earlier one wins.
constexpr int kMonths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 10};
constexpr int kCenturies[] = {19, 20};
constexpr auto kDays = [] {
  std::array<int, 31> days{};
  for (int i = 0; i < count_of(days); ++i) days[i] = i + 1;
  return days;
}();
constexpr int kOneDigitValues = 9;

using Field = std::span<char_candidate_type>;

struct NameField {
  MonthFormat format;
  std::optional<MonthMatch> match;
};

class DateRepair {
 public:
  DateRepair(Chars& chars, const LineTemplate& line_template,
             const field_template_type& alternative, const Repertoire& repertoire,
             const language_flags_type& languages)
      : chars_(chars),
        template_(line_template),
        alternative_(line_template.index_of(alternative)),
        format_(alternative.label),
        repertoire_(repertoire),
        languages_(languages) {}

  Status run() {
    Vector<NameField> names;
    EQPX_TRY(read_month_names(names));
    const MonthMatch* winner = nullptr;
    for (const NameField& name : names) {
      if (name.match && (!winner || name.match->score > winner->score)) winner = &*name.match;
    }
    int month = winner ? winner->name.month : 1;
    if (names.empty()) month = force_valid(number_field("MM"), kMonths);
    force_valid(number_field("dd"), std::span(kDays).first(days_in_month[month - 1]));
    repair_century();

    // Last, and from the right, because a name may be shorter than its field.
    for (auto name = names.rbegin(); winner && name != names.rend(); ++name)
      write_name(*name, *winner);
    return Status::kOk;
  }

 private:
  // Empty unless all of it is there.
  Field field_at(size_t position, size_t length) {
    if (position > chars_.size() || length > chars_.size() - position) return {};
    return Field(chars_).subspan(position, length);
  }

  // Two digits, or one if the format has only one of the letters.
  Field number_field(std::string_view letters) {
    if (format_.find(letters) == format_.npos) letters.remove_suffix(1);
    return field_at(format_.find(letters), letters.size());
  }

  // Most networks have one output for 0 and O.
  int output_of(char c) const {
    const Alphabet& alphabet = repertoire_.alphabet;
    return alphabet.output_of(c == '0' && !alphabet.has(c) ? 'O' : c);
  }

  static String digits_of(int value, Field field) {
    return format_text("%0*d", count_of(field), value);
  }

  double score_of(Field field, std::string_view digits) const {
    double sum = 0;
    for (size_t i = 0; i < field.size(); ++i) {
      if (const int output = output_of(digits[i]); output != kNoOutput)
        sum += field[i].scores[output];
    }
    return sum;
  }

  void write_digit(char_candidate_type& record, char digit) const {
    const int from = output_of(record.character);
    if (!repertoire_.admits(digit) || from == kNoOutput) return;
    if (const int to = output_of(digit); to != kNoOutput)
      std::swap(record.scores[from], record.scores[to]);
    record.character = digit;
    record.lower_case = false;
  }

  // Returns the field's value, which is then one of `values`.
  int force_valid(Field field, std::span<const int> values) const {
    if (field.size() == 1) values = values.first(kOneDigitValues);
    if (field.empty()) return values.front();
    const String text = written_text(field);
    for (int value : values) {
      if (digits_of(value, field) == text) return value;
    }
    const int best = std::ranges::max(
        values, {}, [&](int value) { return score_of(field, digits_of(value, field)); });
    const String digits = digits_of(best, field);
    for (size_t i = 0; i < field.size(); ++i) write_digit(field[i], digits[i]);
    return best;
  }

  void repair_century() {
    const Field century = field_at(format_.find("yyyy"), 2);
    if (!century.empty() && is_one_of(century[0].character, "12")) force_valid(century, kCenturies);
  }

  // From the classes of the three positions from `position` on, as the template writes them.
  Status permissions_at(int position, CasePermissions& permissions) const {
    constexpr int kCasePositions = 3;
    TemplateWalk walk;
    EQPX_TRY(TemplateWalk::start(template_.text, alternative_, walk));
    for (int i = 0; i < position; ++i) {
      if (!walk.next()) return return_error(Status::kImageProcessing);
    }
    for (int i = 0; i < kCasePositions; ++i) {
      const CharSet written(walk.codes());
      permissions.capital_at[i] = written.meets(kCapitals);
      if (i == 0) permissions.small_initial = written.meets(kSmallLetters);
      if (i + 1 < kCasePositions && !walk.next()) return return_error(Status::kImageProcessing);
    }
    return Status::kOk;
  }

  // A bilingual date names its month twice.
  Status read_month_names(Vector<NameField>& names) {
    constexpr int kCodeLength = 3;
    for (size_t from = 0; names.size() < 2;) {
      const std::optional<MonthFormat> format = parse_month_format(format_, languages_, from);
      if (!format) break;
      language_flags_type languages = format->languages;
      for (int i = 0; i < kLanguageCount; ++i) languages[i] = languages[i] && languages_[i];
      CasePermissions permissions;
      EQPX_TRY(permissions_at(format->position, permissions));
      names.push_back({*format, match_month_name(field_at(format->position, format->length),
                                                 repertoire_.alphabet, languages, permissions)});
      from = format->position + kCodeLength;
    }
    return Status::kOk;
  }

  void write_name(const NameField& field, const MonthMatch& winner) {
    const MonthFormat& format = field.format;
    if (field_at(format.position, format.length).empty()) return;
    MonthName name = winner.name;
    if (!field.match || &*field.match != &winner) {
      const auto language = std::ranges::find(format.languages, true);
      if (language == format.languages.end()) return;
      name.language = static_cast<Language>(language - format.languages.begin());
      name.is_variant = false;
    }
    replace_char_run(chars_, format.position, format.length, name.spelled(format.length),
                     winner.score / format.length);
  }

  Chars& chars_;
  const LineTemplate& template_;
  const int alternative_;
  const std::string_view format_;
  const Repertoire& repertoire_;
  const language_flags_type& languages_;
};

}  // namespace

Status repair_date(Chars& chars, const LineTemplate& line_template,
                   const field_template_type& alternative, const Repertoire& repertoire,
                   const language_flags_type& languages) {
  if (alternative.label.find("yy") == String::npos) return Status::kOk;
  return DateRepair(chars, line_template, alternative, repertoire, languages).run();
}

}  // namespace eqpx::textread

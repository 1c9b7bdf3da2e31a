// Escaped text and the texts of single numbers.

#include "jnx/utilities/xml.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "jnx/utilities/io.h"
#include "jnx/utilities/letters.h"

namespace tavex::jnx::utilities {
namespace {

struct Entity {
  char character;
  std::string_view text;
};

constexpr Entity kEntities[] = {
    {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"},
};

constexpr std::string_view kDoublePadding = "@@";

// Letters run from the low byte to the high one, but each byte's high half comes first.
constexpr int shiftOfLetter(size_t letter) { return 4 * static_cast<int>(letter ^ 1); }

template <class Bits>
void writeLetters(Bits bits, std::ostream& out) {
  char letters[2 * sizeof bits];
  for (size_t i = 0; i < sizeof letters; ++i) {
    // For 1.0f, whose bits are 0x3F800000, letter 4 has shift 20 and takes the four bits 8, which
    // are written as "H".
    letters[i] = static_cast<char>('@' + (bits >> shiftOfLetter(i) & 0xF));
  }
  out.write(letters, sizeof letters);
}

template <class Bits>
Bits readLetters(const char* letters) {
  Bits bits = 0;
  for (size_t i = 0; i < 2 * sizeof bits; ++i) {
    // Checked before each letter is used, so reading stops at the terminating zero of a short
    // text.
    if (letters[i] == '\0') throw std::runtime_error("Xml::deXmlify(): Number text too short.");
    // The low four bits undo the writer's addition: "@" is 0x40 and gives 0, "O" is 0x4F and gives
    // 15.
    bits |= static_cast<Bits>(letters[i] & 0xF) << shiftOfLetter(i);
  }
  return bits;
}

}  // namespace

void Xml::xmlify(const std::string& text, std::ostream& out) {
  for (char character : text) {
    // Working on single bytes is enough for UTF-8: the bytes of longer characters are all 0x80 or
    // above and match no entity.
    const auto* entity = std::ranges::find(kEntities, character, &Entity::character);
    if (entity == std::end(kEntities)) {
      out.put(character);
    } else {
      out.write(entity->text.data(), std::ssize(entity->text));
    }
  }
}

void Xml::xmlify(const std::wstring& text, std::ostream& out) { xmlify(Io::toUTF8(text), out); }

// Works in one pass and does not scan what it has replaced, so "&amp;lt;" becomes "&lt;" and not
// "<".
std::string Xml::deXmlify(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  std::string_view rest = text;
  for (size_t ampersand; (ampersand = rest.find('&')) != rest.npos;) {
    plain += rest.substr(0, ampersand);
    rest.remove_prefix(ampersand);
    const auto* entity = std::ranges::find_if(
        kEntities, [&](const Entity& candidate) { return rest.starts_with(candidate.text); });
    // Numeric references such as "&#65;" end here too, because only the spellings in the table are
    // known.
    if (entity == std::end(kEntities)) throw std::runtime_error("XML for document wrong");
    plain += entity->character;
    rest.remove_prefix(entity->text.size());
  }
  plain += rest;
  return plain;
}

std::wstring Xml::deXmlifyW(const std::string& text) { return Io::fromUTF8(deXmlify(text)); }

void Xml::xmlifyEncrypted(const std::string& text, std::ostream& out) { xmlify(text, out); }

void Xml::xmlifyEncrypted(const std::wstring& text, std::ostream& out) { xmlify(text, out); }

// A scrambled text goes to Io::decrypt() alone; entities are not resolved in what comes back.
std::string Xml::deXmlifyEncrypted(const std::string& text, bool scrambled) {
  return scrambled ? Io::decrypt(text) : deXmlify(text);
}

std::wstring Xml::deXmlifyWEncrypted(const std::string& text, bool scrambled) {
  return Io::fromUTF8(deXmlifyEncrypted(text, scrambled));
}

// Writes the bit pattern and not decimal digits, so neither rounding nor the stream's locale can
// alter the value.
void Xml::xmlify(float value, std::ostream& out) {
  writeLetters(std::bit_cast<uint32_t>(value), out);
}

void Xml::xmlify(double value, std::ostream& out) {
  writeLetters(std::bit_cast<uint64_t>(value), out);
  out << kDoublePadding;
}

float Xml::deXmlifyFloat(const char* letters) {
  return std::bit_cast<float>(readLetters<uint32_t>(letters));
}

float Xml::deXmlifyFloat(const std::string& letters) { return deXmlifyFloat(letters.c_str()); }

double Xml::deXmlifyDouble(const char* letters) {
  return std::bit_cast<double>(readLetters<uint64_t>(letters));
}

double Xml::deXmlifyDouble(const std::string& letters) { return deXmlifyDouble(letters.c_str()); }

float Xml::getFloat(char** cursor, const char*) {
  // The cursor moves only after a successful read; a text that is too short throws and leaves it
  // in place.
  const float value = deXmlifyFloat(*cursor);
  *cursor += 2 * sizeof value;
  return value;
}

// After the 16 letters it skips up to two more characters, without looking at what they are.
// strnlen() stops at the terminating zero, so a double at the end of the text may lack its
// padding.
double Xml::getDouble(char** cursor, const char*) {
  const double value = deXmlifyDouble(*cursor);
  *cursor += 2 * sizeof value;
  *cursor += strnlen(*cursor, kDoublePadding.size());
  return value;
}

// With `max` 10 the loop sees nine characters, thus at most eight digits and the terminator, and
// the result fits an int. The text and the cursor change only on success, so after a throw both
// are as they were. A terminator in first place gives 0.
int Xml::getNumber(char** cursor, char terminator, size_t max, const char* message) {
  char* text = *cursor;
  uint32_t number = 0;
  for (size_t i = 0; i + 1 < max; ++i) {
    if (text[i] == terminator) {
      text[i] = '\0';
      *cursor += i + 1;
      return static_cast<int>(number);
    }
    // This also stops at the end of a short text, as its terminating zero is no digit.
    if (!isDigit(text[i])) break;
    number = 10 * number + (text[i] - '0');
  }
  throw std::runtime_error(message);
}

}  // namespace tavex::jnx::utilities

// Files, paths and identifiers.

#include "jnx/utilities/io.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "jnx/utilities/letters.h"

namespace tavex::jnx::utilities {

std::string Io::readWholeTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes;
  char block[16384];
  do {
    file.read(block, sizeof block);
    bytes.append(block, file.gcount());
  } while (file);
  if (!file.eof() || file.bad()) {
    throw std::runtime_error("Io::readWholeTextFile Cannot read " + path);
  }
  return bytes;
}

std::string Io::readWholeTextFile(const std::wstring& path) {
  return readWholeTextFile(toUTF8(path));
}

std::wstring Io::getLastDirectoryName(const std::wstring& path) {
  constexpr const wchar_t* kSeparators = L"/\\";
  const size_t end = path.find_last_of(kSeparators);
  if (end == path.npos)
    throw std::out_of_range("Io::getLastDirectoryName The path has no directory");
  const std::wstring directory = path.substr(0, end);
  const size_t before = directory.find_last_of(kSeparators);
  return before == path.npos ? directory : directory.substr(before + 1);
}

bool Io::isAlnumOrUnderscore(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](unsigned char byte) {
    return byte == '_' || (byte < 0x80 && isLetterOrDigit(byte));
  });
}

void Io::getFiles(const std::string&, const std::string&, bool, bool) {
  throw std::runtime_error("Io::getFiles Needs Android implementation");
}

void Io::getFiles(const std::wstring& first, const std::wstring& second, bool third, bool fourth) {
  getFiles(toUTF8(first), toUTF8(second), third, fourth);
}

void Io::removeFile(const std::string&) {
  throw std::runtime_error("Io::removeFile Needs Android implementation");
}

void Io::removeFile(const std::wstring& path) { removeFile(toUTF8(path)); }

}  // namespace tavex::jnx::utilities

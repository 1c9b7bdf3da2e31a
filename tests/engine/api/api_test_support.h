// What the tests of the exported calls share: a started engine, scratch files and damaged bytes.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/api/eqpx.h"
#include "tests/engine/support/images.h"

namespace eqpx {

class ApiTest : public testing::Test {
 protected:
  ApiTest() {
    EXPECT_GE(EQPX_Init({}), 0);
    std::filesystem::create_directories(folder_);
  }
  ~ApiTest() override { std::filesystem::remove_all(folder_); }

  std::string path_of(const std::string& name) const { return folder_ / name; }

  std::string write_file(const std::string& name, const std::string& contents) const {
    std::ofstream(path_of(name), std::ios::binary) << contents;
    return path_of(name);
  }

  // A memory device ("null" or "full") of the test's own where the process may make one, so that
  // a write that replaced it would harm nothing else; the system's otherwise, which such a process
  // cannot replace. Empty if neither serves.
  std::string memory_device(const std::string& name) const {
    const std::string own = path_of(name);
    if (mknod(own.c_str(), S_IFCHR | 0666, makedev(1, name == "null" ? 3 : 7)) == 0) {
      const int device = open(own.c_str(), O_WRONLY);  // Not on a folder mounted without devices.
      if (device >= 0 && close(device) == 0) return own;
      std::filesystem::remove(own);
    }
    return geteuid() == 0 ? "" : "/dev/" + name;
  }

  static std::string read_file(const std::string& path) {
    std::ostringstream contents;
    contents << std::ifstream(path, std::ios::binary).rdbuf();
    return contents.str();
  }

 private:
  const std::filesystem::path folder_ =
      std::filesystem::path(testing::TempDir()) / ("eqpx.api." + std::to_string(getpid()));
};

// A few bytes changed, mostly to other bytes of the same input, and sometimes the end cut off.
inline std::string damaged(std::string bytes, std::mt19937& chance) {
  for (int changes = 1 + chance() % 4; changes > 0; --changes) {
    const char byte = chance() % 2 ? bytes[chance() % bytes.size()] : static_cast<char>(chance());
    bytes[chance() % bytes.size()] = byte;
  }
  if (chance() % 5 == 0) bytes.resize(chance() % bytes.size());
  return bytes;
}

// One entry of a report's "Text Lines", with a word for each of `words`.
inline std::string json_line(const std::string& type, const std::string& label,
                             const std::string& data, int length,
                             const std::vector<std::pair<std::string, int>>& words) {
  const std::string corners =
      R"("TLx":  -10, "TLy":   20, "TRx":  300, "TRy":   20, "BLx":  -10, "BLy":   50, )"
      R"("BRx":  300, "BRy":   50, )";
  std::string line = R"({ "Index":    0, "Type": ")" + type + R"(", "Inverted": 1, )" + corners +
                     "\n\"Label\": \"" + label +
                     R"(", "OCR_System": "mp_generic", "OCR_Template": "1:1[\"]", "OCR Length": )" +
                     std::to_string(length) + R"(, "OCR Data": ")" + data +
                     "\", \n\"Min Char Conf\":  40, \"Char Confidences\": [ ";
  for (int i = 0; i < length; ++i) line += i + 1 < length ? " 90, " : " 40";
  line += " ], \n\"Num Words\": " + std::to_string(words.size()) + ",\n\"Words\":\n[\n";
  for (const auto& [word, size] : words) {
    line += "{ " + corners + "\"Length\": " + std::to_string(size) + ", \"Word\": \"" + word +
            "\" },\n";
  }
  return line + "]\n}";
}

inline std::string json_lines(const std::vector<std::string>& lines) {
  std::string object =
      "\"Text Lines\":\n{\n\"Num\": " + std::to_string(lines.size()) + ",\n\"Lines\":\n[\n";
  for (const std::string& line : lines) object += line + (&line == &lines.back() ? "\n" : ",\n");
  return object + "]\n}";
}

}  // namespace eqpx

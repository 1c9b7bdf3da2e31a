// Keeps the seeds sound, and replays every input that has ever broken a door.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/door.h"

namespace test_support {
namespace {

TEST(Doors, AcceptTheirSeeds) {
  for (const Door& door : all_doors()) {
    for (const std::string& seed : door.seeds()) {
      EXPECT_TRUE(door.enter(seed)) << door.name << ": " << seed.substr(0, 200);
    }
  }
}

TEST(Doors, SurviveEarlierFindings) {
  for (const Door& door : all_doors()) {
    std::error_code no_findings;
    for (const auto& file :
         std::filesystem::directory_iterator(FINDINGS "/" + door.name, no_findings)) {
      std::ifstream in(file.path(), std::ios::binary);
      EXPECT_NO_THROW(door.enter(std::string(std::istreambuf_iterator<char>(in), {}))) << file;
    }
  }
}

}  // namespace
}  // namespace test_support

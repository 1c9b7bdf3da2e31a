// A folder of the benchmark's own for the files it writes, below the folder that FILE_WRITE_FOLDER
// names (the working folder without it), and the engine started; the folder goes with it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/api/eqpx.h"

namespace eqpx {

class ScratchFolder {
 public:
  // `kind` tells apart the folders of benchmarks that run at once.
  explicit ScratchFolder(const char* kind) {
    const char* named = std::getenv("FILE_WRITE_FOLDER");
    path_ = std::filesystem::path(named ? named : ".") /
            ("eqpx." + std::string(kind) + "." + std::to_string(getpid()));
    std::filesystem::create_directories(path_);
    if (EQPX_Init({}) < 0) std::abort();
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string file(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace eqpx

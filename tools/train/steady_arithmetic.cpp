/*
 * Sets up repeatable arithmetic in two stages: the process replaces itself once with an extended
 * environment, and the second run goes on to configure OpenCV and Eigen. Setting the variable
 * alone would come too late, as glibc reads its tunables at program start.
 */
#include "tools/train/steady_arithmetic.h"

#include <unistd.h>

#include <Eigen/Core>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <stdexcept>
#include <string>

namespace train {
namespace {

constexpr std::string_view kTunablesVariable = "GLIBC_TUNABLES";
constexpr std::string_view kPlainMathUnits = "glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4";

// Those of a common desktop processor; they only choose how long sums are cut into blocks.
constexpr std::ptrdiff_t kLevel1CacheBytes = 32 << 10;
constexpr std::ptrdiff_t kLevel2CacheBytes = 256 << 10;
constexpr std::ptrdiff_t kLevel3CacheBytes = 8 << 20;

void restart_with_plain_math_units(char** argv) {
  const char* tunables = std::getenv(kTunablesVariable.data());
  std::string value = tunables ? tunables : "";
  // Ends the cycle: the restarted process finds the setting here and carries on.
  if (value.find(kPlainMathUnits) != std::string::npos) return;
  // Tunables are separated by colons, so existing ones are kept.
  value += value.empty() ? "" : ":";
  value += kPlainMathUnits;
  setenv(kTunablesVariable.data(), value.c_str(), 1);
  execv("/proc/self/exe", argv);
  // Reached only if execv failed, since on success it does not return.
  throw std::runtime_error("cannot restart the trainer with plain arithmetic");
}

}  // namespace

void steady_arithmetic(char** argv) {
  restart_with_plain_math_units(argv);
  cv::setUseOptimized(false);
  Eigen::setCpuCacheSizes(kLevel1CacheBytes, kLevel2CacheBytes, kLevel3CacheBytes);
}

}  // namespace train

// Reading and writing files goes through the image engine, which the host starts.

#include <gtest/gtest.h>

#include "jnx/qpxwrapper/qpx.h"

namespace {

class EngineStarted : public testing::Environment {
 public:
  void SetUp() override { ASSERT_GE(tavex::jnx::qpxwrapper::native::Qpx::initialize(), 0); }
};

[[maybe_unused]] testing::Environment* const g_engine =
    testing::AddGlobalTestEnvironment(new EngineStarted);

}  // namespace

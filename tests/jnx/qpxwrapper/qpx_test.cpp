/*
 * Checks that status codes map to fixed messages, and that calls refused for their sizes return
 * -1.
 */
#include "jnx/qpxwrapper/qpx.h"

#include <gtest/gtest.h>

namespace tavex::jnx::qpxwrapper::native {
namespace {

TEST(Qpx, NamesTheStatusesThatHostsKnow) {
  EXPECT_STREQ(Qpx::error(-1), "QPX error: EQPX_IP_MEMORY_ALLOC_ERROR");
  EXPECT_STREQ(Qpx::error(-1015), "QPX error: VEQPX_MEMORY_SYSTEM_ERROR");
  EXPECT_STREQ(Qpx::error(-1022), "QPX wrapper error: Failed to allocate memory.");
  // Positive codes and gaps between the known ones share a single fallback text.
  for (int status : {1, -110, -1000, -1009}) EXPECT_STREQ(Qpx::error(status), "Unknown QPX error");
}

TEST(Qpx, RefusesBadSizesBeforeItAsksTheEngine) {
  QpxImage image;
  std::string text = "kept";
  // The image was never filled, and a refused call must leave the caller's text as it was.
  EXPECT_EQ(Qpx::processPage(image, "", image, text, -5), -1);
  EXPECT_EQ(Qpx::createZepl(image, "", "", text), -1);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace tavex::jnx::qpxwrapper::native

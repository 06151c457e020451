// No QGuiApplication, so no clipboard: the copy fails before it changes anything.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ImageLog.h"
#include "RusClipboard.h"

namespace tovinex {
namespace {

using test::ImageLog;

TEST(ClipboardWithoutGuiTest, TheCopyFailsWithCannotOpenClipboardAndTheFaceStays) {
  TRusClipboard RusClip;
  ImageLog tray;
  try {
    CopyLastQuote(RusClip, "quote\r", tray);
    FAIL() << "the copy went through without a clipboard";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot open clipboard");
  }
  EXPECT_TRUE(tray.images.empty());
}

}  // namespace
}  // namespace tovinex

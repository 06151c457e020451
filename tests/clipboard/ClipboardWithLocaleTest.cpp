// The clipboard after a copy, as Windows programs read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Cp1251.h"
#include "ImageLog.h"
#include "RusClipboard.h"

namespace tovinex {
namespace {

using test::ImageLog;

// Open for reading while alive.
class OpenForReading {
 public:
  OpenForReading() { opened_ = OpenClipboard(nullptr); }
  ~OpenForReading() {
    if (opened_) CloseClipboard();
  }
  OpenForReading(const OpenForReading&) = delete;
  OpenForReading& operator=(const OpenForReading&) = delete;
  bool opened() const { return opened_; }

 private:
  BOOL opened_;
};

// A format's block, whole; empty when the clipboard has none.
std::string Block(UINT format) {
  HANDLE block = GetClipboardData(format);
  if (!block) return {};
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  std::string copy(bytes, GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

// The text of a zero-terminated format, without its zero.
std::string Text(UINT format) {
  const std::string block = Block(format);
  return block.substr(0, block.find('\0'));
}

std::u16string UnicodeText() {
  const std::string block = Block(CF_UNICODETEXT);
  const std::u16string text(reinterpret_cast<const char16_t*>(block.data()), block.size() / 2);
  return text.substr(0, text.find(u'\0'));
}

std::vector<UINT> Formats() {
  std::vector<UINT> formats;
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
    formats.push_back(format);
  return formats;
}

void PutUnicode(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

TEST(ClipboardWithLocaleTest, TheCopyIsTheBytesWithCrLfTaggedRussianAndReadsAsCyrillicUnicode) {
  const std::u16string quote = u"<nick> Привет, «мир»!\rЁж — ёлка\r\r";
  const std::u16string copied = u"<nick> Привет, «мир»!\r\nЁж — ёлка\r\n\r\n";
  TRusClipboard RusClip;
  ImageLog tray;

  CopyLastQuote(RusClip, Utf16ToCp1251(quote), tray);

  const OpenForReading clipboard;
  ASSERT_TRUE(clipboard.opened()) << "the copy left the clipboard open";
  const std::string text = Block(CF_TEXT);
  EXPECT_EQ(text.substr(0, Utf16ToCp1251(copied).size() + 1), Utf16ToCp1251(copied) + '\0');
  const std::string locale = Block(CF_LOCALE);
  ASSERT_GE(locale.size(), 4u);
  EXPECT_EQ(locale.substr(0, 4), std::string("\x19\x04\0\0", 4));
  EXPECT_EQ(UnicodeText(), copied);
  EXPECT_EQ(tray.images, std::vector<int>{IdleImage});
}

TEST(ClipboardWithLocaleTest, TheCopyReplacesWhatTheClipboardHeld) {
  PutUnicode(u"earlier");
  TRusClipboard RusClip;
  ImageLog tray;

  CopyLastQuote(RusClip, "", tray);
  CopyLastQuote(RusClip, "", tray);

  const OpenForReading clipboard;
  ASSERT_TRUE(clipboard.opened());
  EXPECT_EQ(Text(CF_TEXT), "");
  EXPECT_EQ(UnicodeText(), u"");
  for (UINT format : Formats())
    EXPECT_TRUE(format == CF_TEXT || format == CF_LOCALE || format == CF_UNICODETEXT || format == CF_OEMTEXT)
        << "format " << format << " is left over";
  EXPECT_EQ(tray.images, (std::vector<int>{IdleImage, IdleImage}));
}

TEST(ClipboardWithLocaleTest, AClipboardHeldOpenByAnotherProgramFailsTheCopyAndChangesNothing) {
  PutUnicode(u"held");
  std::promise<void> opened, release;
  std::thread holder([&] {
    OpenClipboard(nullptr);
    opened.set_value();
    release.get_future().wait();
    CloseClipboard();
  });
  opened.get_future().wait();
  TRusClipboard RusClip;
  ImageLog tray;
  try {
    CopyLastQuote(RusClip, "quote\r", tray);
    ADD_FAILURE() << "the copy went through while another thread held the clipboard";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot open clipboard");
  }
  release.set_value();
  holder.join();

  EXPECT_TRUE(tray.images.empty());
  const OpenForReading clipboard;
  ASSERT_TRUE(clipboard.opened());
  EXPECT_EQ(UnicodeText(), u"held");
}

}  // namespace
}  // namespace tovinex

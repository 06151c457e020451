#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <vector>

#include "Cp1251.h"
#include "ImageLog.h"
#include "RusClipboard.h"

namespace tovinex {
namespace {

using test::ImageLog;

TEST(WithCrLfTest, PutsALineFeedAfterEveryCarriageReturn) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"", ""},           {"no breaks", "no breaks"},   {"a\rb", "a\r\nb"},     {"\r", "\r\n"},
      {"\ra", "\r\na"},   {"a\r\r\r", "a\r\n\r\n\r\n"}, {"a\r\nb", "a\r\n\nb"}, {"a\nb\n", "a\nb\n"},
      {"\n\r", "\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithCrLf(c.text), c.expected) << testing::PrintToString(c.text);
}

QString ClipboardText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

TEST(CopyLastQuoteTest, PutsTheQuoteAsUnicodeWithCrLfAndTurnsTheFaceIdle) {
  const std::string LastQuote = Utf16ToCp1251(u"<nick> Привет, «мир»!\rЁж — ёлка\r\r");
  const std::string before = LastQuote;
  TRusClipboard RusClip;
  ImageLog tray;

  CopyLastQuote(RusClip, LastQuote, tray);

  EXPECT_EQ(ClipboardText(), QString::fromStdU16String(u"<nick> Привет, «мир»!\r\nЁж — ёлка\r\n\r\n"));
  EXPECT_EQ(LastQuote, before);
  EXPECT_EQ(tray.images, std::vector<int>{IdleImage});

  CopyLastQuote(RusClip, LastQuote, tray);
  EXPECT_EQ(ClipboardText(), QString::fromStdU16String(u"<nick> Привет, «мир»!\r\nЁж — ёлка\r\n\r\n"));
}

// Windows clipboard text ends at its first NUL: no platform copies more.
TEST(CopyLastQuoteTest, CopiesUpToTheFirstNul) {
  struct Case {
    std::string LastQuote;
    QString copied;
  };
  const Case cases[] = {
      {std::string("a\rb\0c\rd", 7), QStringLiteral("a\r\nb")},
      {std::string("\r\0\0x", 4), QStringLiteral("\r\n")},
      {std::string("\0quote", 6), QString()},
      {std::string("quote\0", 6), QStringLiteral("quote")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.LastQuote));
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    TRusClipboard RusClip;
    ImageLog tray;

    CopyLastQuote(RusClip, c.LastQuote, tray);

    EXPECT_EQ(ClipboardText(), c.copied);
    EXPECT_EQ(tray.images, std::vector<int>{IdleImage});
  }
}

TEST(CopyLastQuoteTest, AnEmptyQuoteEmptiesTheClipboard) {
  QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
  TRusClipboard RusClip;
  ImageLog tray;

  CopyLastQuote(RusClip, "", tray);

  EXPECT_EQ(ClipboardText(), QString());
  EXPECT_EQ(tray.images, std::vector<int>{IdleImage});
}

}  // namespace
}  // namespace tovinex

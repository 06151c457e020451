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

struct CrLfCase {
  std::string text, expected;
};

class WithCrLfTest : public testing::TestWithParam<CrLfCase> {};

TEST_P(WithCrLfTest, PutsALineFeedAfterEveryCarriageReturn) {
  EXPECT_EQ(WithCrLf(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Walk, WithCrLfTest,
                         testing::Values(CrLfCase{"", ""}, CrLfCase{"no breaks", "no breaks"},
                                         CrLfCase{"a\rb", "a\r\nb"}, CrLfCase{"\r", "\r\n"},
                                         CrLfCase{"\ra", "\r\na"}, CrLfCase{"a\r\r\r", "a\r\n\r\n\r\n"},
                                         CrLfCase{"a\r\nb", "a\r\n\nb"}, CrLfCase{"a\nb\n", "a\nb\n"},
                                         CrLfCase{"\n\r", "\n\r\n"}));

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

  // Copying again must give the same text, which it would not if the first copy had left its line
  // feeds in the quote.
  CopyLastQuote(RusClip, LastQuote, tray);
  EXPECT_EQ(ClipboardText(), QString::fromStdU16String(u"<nick> Привет, «мир»!\r\nЁж — ёлка\r\n\r\n"));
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

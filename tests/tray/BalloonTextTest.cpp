/*
 * Pins how CP1251 bytes become a balloon's title and text: cut to 63 and 255 characters, decoded
 * to Unicode, with line feeds as the line breaks.
 */
#include "BalloonText.h"

#include <gtest/gtest.h>

#include "Cp1251.h"

namespace tovinex {
namespace {

std::string Cp1251(std::u16string_view text) { return Utf16ToCp1251(text); }

TEST(BalloonTextTest, TitleKeepsItsFirst63CharactersAndTextItsFirst255) {
  EXPECT_EQ(BalloonTitle(std::string(63, 'a')), QString(63, u'a'));
  EXPECT_EQ(BalloonTitle(std::string(64, 'a')), QString(63, u'a'));
  EXPECT_EQ(BalloonText(std::string(255, 'b')), QString(255, u'b'));
  EXPECT_EQ(BalloonText(std::string(1000, 'b')), QString(255, u'b'));
  EXPECT_EQ(BalloonText(""), QString());
}

TEST(BalloonTextTest, CyrillicCountsOneCharacterPerLetter) {
  std::u16string letters;
  // The letter is one byte in CP1251 but two in UTF-8, so 300 of them would expose a limit counted
  // in UTF-8 bytes.
  for (int i = 0; i < 300; ++i) letters += u"ж";
  EXPECT_EQ(BalloonText(Cp1251(letters)), QString::fromStdU16String(letters.substr(0, 255)));
  EXPECT_EQ(BalloonTitle(Cp1251(u"Kvotarium пишет:")), QString::fromStdU16String(u"Kvotarium пишет:"));
}

TEST(BalloonTextTest, LinesBreakWithLineFeeds) {
  // CR LF gives one line feed, not two, and a CR at the end still gives its own.
  EXPECT_EQ(BalloonText("a\rb\r\nc\nd\r"), QStringLiteral("a\nb\nc\nd\n"));
}

TEST(BalloonTextTest, CutComesBeforeLineEndsChange) {
  // 254 letters and CR LF: the cut leaves the CR, which becomes the last line feed.
  EXPECT_EQ(BalloonText(std::string(254, 'a') + "\r\nb"), QString(254, u'a') + u'\n');
}

}  // namespace
}  // namespace tovinex

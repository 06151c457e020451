/*
 * Checks the Windows-1251 conversion in both directions. The byte-to-Unicode side is compared with
 * the converter built into the C library, and the other side is then tied to it by round trips and
 * by characters that have no byte.
 */
#include "Cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace tovinex {
namespace {

// glibc's CP1251 converter is an independent copy of the same code page; it
// leaves 0x98 unassigned, where the WHATWG index gives U+0098.
char32_t IconvCp1251(unsigned char byte) {
  // Naming the byte order keeps a byte order mark out of the output, so one character fills the
  // four bytes exactly.
  iconv_t cd = iconv_open("UTF-32LE", "CP1251");
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = 4;
  const std::size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return 0;
  // Joined from the lowest byte up, whatever the host's byte order: 0x88 yields AC 20 00 00, which
  // is U+20AC.
  return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
}

TEST(Cp1251, EveryByteMapsAsTheWhatwgIndexSays) {
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(Cp1251ToUnicode(static_cast<unsigned char>(b)), b);
  for (int b = 0x80; b < 0x100; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // The two tables differ here, so this byte gets its own check below.
    if (b == 0x98) continue;
    EXPECT_EQ(char32_t{Cp1251ToUnicode(byte)}, IconvCp1251(byte)) << "byte " << std::hex << b;
  }
  EXPECT_EQ(Cp1251ToUnicode(0x98), u'\u0098');
  EXPECT_EQ(Cp1251ToUnicode(0x88), u'€');
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf16ToCp1251(Cp1251ToUtf16(all)), all);
}

TEST(Cp1251, TheProgramsTextsSurviveTheRoundTrip) {
  const std::u16string texts[] = {u"Kvotarium копипастер", u"Неужели вы хотите выйти? :(",
                                  u"Периодичность проверки (в минутах)", u"Ёлка, №5, «ёж» — €"};
  for (const auto& text : texts) {
    const std::string bytes = Utf16ToCp1251(text);
    // Each character here is one UTF-16 unit and has one byte, so the sizes must agree.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(Cp1251ToUtf16(bytes), text);
  }
  EXPECT_EQ(Utf16ToCp1251(u"Ёж"), "\xA8\xE6");
}

TEST(Cp1251, WhatHasNoByteBecomesAQuestionMark) {
  EXPECT_EQ(Utf16ToCp1251(u"a\u00AA\u00B9\u4E2Db"), "a???b");  // ª and ¹ have no byte
  EXPECT_EQ(Utf16ToCp1251(u"x\U0001F600y"), "x?y");            // one character, one "?"
  EXPECT_EQ(Utf16ToCp1251(u"\xD800z"), "?z");                  // a lone surrogate half
}

}  // namespace
}  // namespace tovinex

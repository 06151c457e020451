/*
 * Checks ReadProfileString and WriteProfileString against two tables of small INI texts, working
 * wholly on strings in memory. The reading table gives a text, a section and a key with the value
 * that must come back, or nullopt. The writing table gives the text before and after one key is
 * set, compared as a whole so that a change to any other byte shows. Written results are then read
 * back, which ties the two functions together: both have to pick the same line when sections or
 * keys repeat. The cases share no state and can run in any order.
 */
#include "ProfileText.h"

#include <gtest/gtest.h>

namespace tovinex {
namespace {

using namespace std::string_literals;

// The rows fix an order of steps for a value: split at the first =, trim, take off one pair of
// matching quotes, then cut the length. For example k=  "7"  trims to "7" in quotes and then gives
// 7, while k=" a " keeps its blanks because no trimming follows the unquoting. Searching stops at
// the first matching section and the first matching key in it, even if that section lacks the key
// or that line has no =, so a later duplicate is not a fallback.
TEST(ProfileText, ReadsValuesAsTheWindowsProfileFunctionsDo) {
  struct Case {
    // Printed when a row fails, since the loop below runs all rows from one source line and the
    // line number alone would not tell which one broke.
    const char* what;
    // Held as std::string because some rows contain NUL bytes. Such rows need the s suffix on the
    // literal; a plain literal converted from const char* would end at the first NUL and test a
    // shorter text.
    std::string text, section, key;
    // Separates a key that is not there, nullopt, from one that is there with nothing after the =,
    // which is an empty string.
    std::optional<std::string> expected;
  };
  // Longer than the 2047 bytes a value may have. With quotes around it the row also fixes the
  // order of the steps: unquoting first leaves 3000 letters, cut to 2047. Cutting first would
  // leave the opening quote and 2046 letters, and with the closing quote gone the opening one
  // would stay in the value.
  const std::string longValue(3000, 'a');
  // A hex escape takes in all hex digits that follow it, so in a new row a byte written as \x must
  // not be followed directly by a character from 0-9, a-f or A-F. Here the next character is a
  // bracket, an equals sign, another backslash or the end of the literal.
  const Case cases[] = {
      {"CR LF lines", "[Tovinex]\r\nInterval=7\r\n", "Tovinex", "Interval", "7"},
      {"LF lines", "[Tovinex]\nInterval=7\n", "Tovinex", "Interval", "7"},
      {"CR lines", "[Tovinex]\rInterval=7\r", "Tovinex", "Interval", "7"},
      {"LF CR is two line ends", "[Tovinex]\n\rInterval=7", "Tovinex", "Interval", "7"},
      {"last line without a line end", "[Tovinex]\r\nInterval=7", "Tovinex", "Interval", "7"},
      {"blank lines skipped", "\r\n \t\r\n[Tovinex]\r\n\r\n\v\f\r\nInterval=7", "Tovinex", "Interval", "7"},
      {"lines, names and values trimmed", " \t[ Tovinex ]\x1A\r\n\t Interval \t=\v 7 \x1A\f", "Tovinex",
       "Interval", "7"},
      {"inner spaces stay", "[Tovinex]\r\nmy key = a  b ", "Tovinex", "my key", "a  b"},
      {"names asked for are trimmed", "[Tovinex]\r\nInterval=7", " Tovinex\t", "\tInterval ", "7"},
      {"ASCII case ignored", "[TOVINEX]\r\ninterval=7", "tovinex", "INTERVAL", "7"},
      {"other letters keep their case", "[\xC0]\r\n\xC1=7", "\xE0", "\xC1", std::nullopt},
      {"section compared over its whole length", "[Tovinex2]\r\nInterval=7", "Tovinex", "Interval",
       std::nullopt},
      {"key compared over its whole length", "[Tovinex]\r\nInterval2=7\r\nInterv=8", "Tovinex", "Interval",
       std::nullopt},
      {"text after the last ] ignored", "[Tovinex] ; old\r\nInterval=7", "Tovinex", "Interval", "7"},
      {"name runs to the last ]", "[Tov]inex]\r\nInterval=7", "Tov]inex", "Interval", "7"},
      {"[ without ] is an ordinary line", "[Tovinex]\r\n[Other\r\nInterval=7", "Tovinex", "Interval", "7"},
      {"[ without ] opens no section", "[Tovinex\r\nInterval=7", "Tovinex", "Interval", std::nullopt},
      {"[ without ] can be a key", "[Tovinex]\r\n[Other=3", "Tovinex", "[Other", "3"},
      {"first = splits", "[Tovinex]\r\nk = a=b", "Tovinex", "k", "a=b"},
      {"line without =", "[Tovinex]\r\nInterval", "Tovinex", "Interval", std::nullopt},
      {"line without = still matches first", "[Tovinex]\r\nInterval\r\nInterval=7", "Tovinex", "Interval",
       std::nullopt},
      {"empty value", "[Tovinex]\r\nInterval=  ", "Tovinex", "Interval", ""},
      {"double quotes", "[Tovinex]\r\nk=\" a \"", "Tovinex", "k", " a "},
      {"single quotes", "[Tovinex]\r\nk='7'", "Tovinex", "k", "7"},
      {"quotes after trimming", "[Tovinex]\r\nk=  \"7\"  ", "Tovinex", "k", "7"},
      {"one pair only", "[Tovinex]\r\nk=\"\"7\"\"", "Tovinex", "k", "\"7\""},
      {"inner quote stays", "[Tovinex]\r\nk=\"a\"b\"", "Tovinex", "k", "a\"b"},
      {"empty quotes", "[Tovinex]\r\nk=\"\"", "Tovinex", "k", ""},
      {"lone quote stays", "[Tovinex]\r\nk=\"", "Tovinex", "k", "\""},
      {"unmatched quotes stay", "[Tovinex]\r\nk=\"7'", "Tovinex", "k", "\"7'"},
      {"no inline comments", "[Tovinex]\r\nk=7 ; note", "Tovinex", "k", "7 ; note"},
      {"comment line", "[Tovinex]\r\n;Interval=7", "Tovinex", "Interval", std::nullopt},
      {"indented comment line", "[Tovinex]\r\n  ;Interval=7", "Tovinex", "Interval", std::nullopt},
      {"commented section", ";[Tovinex]\r\nInterval=7", "Tovinex", "Interval", std::nullopt},
      {"first key wins", "[Tovinex]\r\nInterval=1\r\ninterval=2", "Tovinex", "Interval", "1"},
      {"only the first section of a name", "[Tovinex]\r\na=1\r\n[tovinex]\r\nInterval=2", "Tovinex",
       "Interval", std::nullopt},
      {"first section wins", "[Tovinex]\r\nInterval=1\r\n[Tovinex]\r\nInterval=2", "Tovinex", "Interval",
       "1"},
      {"section ends at the next header", "[Tovinex]\r\n[Other]\r\nInterval=7", "Tovinex", "Interval",
       std::nullopt},
      {"keys before any section", "Interval=7\r\n[Tovinex]", "Tovinex", "Interval", std::nullopt},
      {"no empty section name", "Interval=7\r\n[]\r\nInterval=8", "", "Interval", std::nullopt},
      {"no empty key name", "[Tovinex]\r\n=7", "Tovinex", "", std::nullopt},
      {"value cut to 2047 bytes", "[Tovinex]\r\nk=" + longValue, "Tovinex", "k", longValue.substr(0, 2047)},
      {"cut after unquoting", "[Tovinex]\r\nk=\"" + longValue + "\"", "Tovinex", "k",
       longValue.substr(0, 2047)},
      {"UTF-8 byte-order mark not recognised", "\xEF\xBB\xBF[Tovinex]\r\nInterval=7", "Tovinex", "Interval",
       std::nullopt},
      {"NUL bytes are bytes", "[Tovinex]\r\nk=1\0 2\r\n"s, "Tovinex", "k", "1\0 2"s},
      {"Windows-1251 bytes kept", "[Tovinex]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7", "Tovinex",
       "\xCA\xEB\xFE\xF7", "\xC7\xED\xE0\xF7"},
      {"no section", "[Other]\r\nInterval=7", "Tovinex", "Interval", std::nullopt},
      {"empty text", "", "Tovinex", "Interval", std::nullopt},
  };
  // EXPECT_EQ does not stop the loop, so one run reports all the rows that fail.
  for (const auto& c : cases) EXPECT_EQ(ReadProfileString(c.text, c.section, c.key), c.expected) << c.what;
}

// Two paths are covered. An existing key has its line rebuilt as name=value: "  interval = 7 ; x"
// becomes "interval=5", keeping the file's spelling and line end but losing the indent, the spaces
// and the tail. A missing key becomes a new line ending in CR LF, even in an LF file, placed after
// the last non-blank line of the first matching section. Without such a section, a header and the
// key go at the end of the text.
TEST(ProfileText, WritesOneKeyAndKeepsEveryOtherByte) {
  struct Case {
    const char* what;
    // The value is text here, not a number, and after is the complete expected result, including
    // the parts that must not change.
    std::string before, section, key, value, after;
  };
  // When something is added behind a last line that has no line end, that line first gets a CR LF:
  // "[Tovinex]" becomes "[Tovinex]\r\nInterval=5\r\n". Replacing a key on such a last line adds
  // none, so "Interval=7" at the end of the text becomes "Interval=12" and still ends without one.
  const Case cases[] = {
      {"new file", "", "Tovinex", "Interval", "5", "[Tovinex]\r\nInterval=5\r\n"},
      {"new section after CR LF", "[A]\r\nk=v\r\n", "Tovinex", "Interval", "5",
       "[A]\r\nk=v\r\n[Tovinex]\r\nInterval=5\r\n"},
      {"new section after LF", "[A]\nk=v\n", "Tovinex", "Interval", "5",
       "[A]\nk=v\n[Tovinex]\r\nInterval=5\r\n"},
      {"new section after CR", "[A]\rk=v\r", "Tovinex", "Interval", "5",
       "[A]\rk=v\r[Tovinex]\r\nInterval=5\r\n"},
      {"new section after a last line without a line end", "[A]\r\nk=v", "Tovinex", "Interval", "5",
       "[A]\r\nk=v\r\n[Tovinex]\r\nInterval=5\r\n"},
      {"new section after trailing blank lines", "[A]\r\n\r\n \r\n", "Tovinex", "Interval", "5",
       "[A]\r\n\r\n \r\n[Tovinex]\r\nInterval=5\r\n"},
      {"new key at the end of its section", "[Tovinex]\r\na=1\r\n[B]\r\nb=2\r\n", "Tovinex", "Interval", "5",
       "[Tovinex]\r\na=1\r\nInterval=5\r\n[B]\r\nb=2\r\n"},
      {"new key before the blank lines that end its section", "[Tovinex]\r\na=1\r\n\r\n[B]\r\n", "Tovinex",
       "Interval", "5", "[Tovinex]\r\na=1\r\nInterval=5\r\n\r\n[B]\r\n"},
      {"new key in an LF file", "[Tovinex]\na=1\n[B]\n", "Tovinex", "Interval", "5",
       "[Tovinex]\na=1\nInterval=5\r\n[B]\n"},
      {"new key after a header without a line end", "[Tovinex]", "Tovinex", "Interval", "5",
       "[Tovinex]\r\nInterval=5\r\n"},
      {"new key after a last line without a line end", "[Tovinex]\r\na=1", "Tovinex", "Interval", "5",
       "[Tovinex]\r\na=1\r\nInterval=5\r\n"},
      {"new key in a section of another case", "[ TOVINEX ] x\r\n", "Tovinex", "Interval", "5",
       "[ TOVINEX ] x\r\nInterval=5\r\n"},
      {"new key in the first of two sections", "[Tovinex]\r\na=1\r\n[Tovinex]\r\nInterval=2\r\n", "Tovinex",
       "Interval", "5", "[Tovinex]\r\na=1\r\nInterval=5\r\n[Tovinex]\r\nInterval=2\r\n"},
      {"comment is not the key", "[Tovinex]\r\n;Interval=7\r\n", "Tovinex", "Interval", "5",
       "[Tovinex]\r\n;Interval=7\r\nInterval=5\r\n"},
      {"key before any section left alone", "Interval=7\r\n", "Tovinex", "Interval", "5",
       "Interval=7\r\n[Tovinex]\r\nInterval=5\r\n"},
      {"header without ] opens no section", "[Tovinex\r\nInterval=7\r\n", "Tovinex", "Interval", "5",
       "[Tovinex\r\nInterval=7\r\n[Tovinex]\r\nInterval=5\r\n"},
      {"byte-order mark hides the section", "\xEF\xBB\xBF[Tovinex]\r\nInterval=7\r\n", "Tovinex", "Interval",
       "5", "\xEF\xBB\xBF[Tovinex]\r\nInterval=7\r\n[Tovinex]\r\nInterval=5\r\n"},
      {"existing key line replaced, its line end kept",
       "; c\r\n[Tovinex]\r\n  interval = 7 ; x\n[B]\r\nInterval=9", "Tovinex", "Interval", "5",
       "; c\r\n[Tovinex]\r\ninterval=5\n[B]\r\nInterval=9"},
      {"existing key on the last line", "[Tovinex]\r\nInterval=7", "Tovinex", "Interval", "12",
       "[Tovinex]\r\nInterval=12"},
      {"existing key without =", "[Tovinex]\r\nInterval\r\nInterval=7\r\n", "Tovinex", "Interval", "5",
       "[Tovinex]\r\nInterval=5\r\nInterval=7\r\n"},
      {"first of duplicate keys", "[Tovinex]\r\nInterval=1\r\nInterval=2\r\n", "Tovinex", "Interval", "5",
       "[Tovinex]\r\nInterval=5\r\nInterval=2\r\n"},
      {"NUL bytes kept", "\0\0\r\n[Tovinex]\r\nInterval=1\0\r\n\0"s, "Tovinex", "Interval", "5",
       "\0\0\r\n[Tovinex]\r\nInterval=5\r\n\0"s},
  };
  for (const auto& c : cases) {
    const std::string after = WriteProfileString(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after) << c.what;
    // Shows that the written line is the one a reader finds. With Interval=1 and Interval=2 in one
    // section, a write to the second would leave the reader at 1. The result is compared as an
    // optional, so a key that is not found counts as unequal and fails the row without throwing.
    EXPECT_EQ(ReadProfileString(after, c.section, c.key), c.value) << c.what;
  }
}

}  // namespace
}  // namespace tovinex

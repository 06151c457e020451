#include "MarkupDecoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string_view>

#include "ReferenceDecoder.h"

namespace tovinex {
namespace {

TEST(MarkupDecoding, DecodesTagsAndEntitiesInTheirOrder) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"a<br>b<br />c", "a\rb\rc"},
      {"&lt;br&gt;", "<br>"},  // the line-break rows ran before these
      {"&amp;amp;", "&"},      // row 6 rescans what its own replacement left
      {"&amp;quot; &amp;lt; &amp;gt;", "&quot; &lt; &gt;"},
      {"&amp;euro; &amp;copy;", "\x88 \xA9"},
      {"&ordf;&sup1;", "??"},
      {"&laquo;x&raquo;", "\xABx&raquo;"},
      {"&nbsp;&#1055;&AMP;<BR>&Quot;", "&nbsp;&#1055;&AMP;<BR>&Quot;"},  // no other rules, case-sensitive
      {"&quot;&curren;&brvbar;&sect;&reg;&deg;&plusmn;&micro;&para;&middot;",
       "\"\xA4\xA6\xA7\xAE\xB0\xB1\xB5\xB6\xB7"},
      {"&lt;Vasya&gt; \xEF\xF0\xE8\xE2\xE5\xF2", "<Vasya> \xEF\xF0\xE8\xE2\xE5\xF2"},
      {std::string("\0&amp;\0", 7), std::string("\0&\0", 3)},
      {"&&amp;amp;amp;<br<br>> &amp&amp;;", "&&<br\r> &amp&;"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeMarkup(c.in), c.out) << c.in;
}

// Every text of up to five pieces that start, end, nest and escape the
// search texts, so that each way a replacement meets its neighbours is tried.
TEST(MarkupDecoding, MatchesTheRescanAlgorithmOnEveryShortText) {
  const std::string_view pieces[] = {"&", "amp;", "quot;", "lt;", "gt;", "euro;", "<", "br", ">", " />", ";"};
  constexpr std::size_t kLongest = 5;
  std::size_t choice[kLongest] = {};
  for (std::size_t count = 0; count <= kLongest; ++count) {
    std::fill(std::begin(choice), std::end(choice), 0);
    for (;;) {
      std::string text;
      for (std::size_t i = 0; i < count; ++i) text += pieces[choice[i]];
      ASSERT_EQ(DecodeMarkup(text), reference::DecodeMarkup(text)) << "input: " << text;
      std::size_t i = 0;
      while (i < count && ++choice[i] == std::size(pieces)) choice[i++] = 0;
      if (i == count) break;
    }
  }
}

// Random texts from fragments of every search text, so that partial and
// nested occurrences are common; the result must equal the rescan's exactly.
TEST(MarkupDecoding, MatchesTheRescanAlgorithmOnGeneratedTexts) {
  std::vector<std::string> alphabet = {"&", ";",  "<",    ">",    "/",
                                       " ", "\r", "\n",   "amp;", "br",
                                       "b", "r",  "\xEF", "\xFF", std::string(1, '\0'),
                                       "a", "q",  "quot", "lt",   "gt"};
  // Halves are added beside whole search texts, "&a" and "mp;" for "&amp;", so that a match can
  // form across pieces.
  for (const auto& [search, repl] : reference::kRows) {
    alphabet.emplace_back(search);
    alphabet.emplace_back(search.substr(0, search.size() / 2));
    alphabet.emplace_back(search.substr(search.size() / 2));
  }
  // The fixed seed repeats the same texts on each run, so a failing input can be produced again.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> pieces(0, 40);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = pieces(random); n > 0; --n) text += alphabet[pick(random)];
    ASSERT_EQ(DecodeMarkup(text), reference::DecodeMarkup(text)) << "input: " << text;
  }
}

TEST(MarkupDecoding, HugeInputsKeepTheirBytes) {
  // Each replacement leaves an "&" that completes the next "&amp;", so 100001 bytes of overlapping
  // matches shrink to one.
  std::string chain = "&";
  for (int i = 0; i < 100000; ++i) chain += "amp;";
  EXPECT_EQ(DecodeMarkup(chain), "&");
  std::string binary(1 << 20, '\0');
  // As 131 is odd, the bytes run through all 256 values. "&" is followed by 169 and "<" by 191, so
  // no search text occurs and the slow reference finishes soon.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 % 256);
  EXPECT_EQ(DecodeMarkup(binary), reference::DecodeMarkup(binary));
}

}  // namespace
}  // namespace tovinex

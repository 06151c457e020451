#include "QuoteExtraction.h"

#include <gtest/gtest.h>

namespace tovinex {
namespace {

const std::string kRating =
    R"(<div class="q"><div class="vote"><a href="/rate/1">+</a> 42 <a href="/rate/-1">-</a></div>)";

TEST(QuoteExtraction, CutsTheFirstQuoteBodyOutOfARealisticPage) {
  const std::string page =
      "<html><head><title>kvotarium.ru</title></head><body>\n<div class=\"menu\">menu</div>\n" + kRating +
      "\n<div>&lt;Vasya&gt; first line<br>second line</div>\n</div>\n" + kRating +
      "\n<div>second quote</div>\n</div>\n</body></html>";
  EXPECT_EQ(ExtractQuoteBody(page), "&lt;Vasya&gt; first line<br>second line");
}

TEST(QuoteExtraction, DegradesAsTheCutsDictateWhenMarkersAreMissing) {
  struct Case {
    const char* what;
    std::string page, expected;
  };
  const Case cases[] = {
      {"empty page", "", ""},
      // Without the quote marker the cuts start from the top of the page.
      {"no quote marker", "<p>menu</div>\n<div>body</div>tail", "body"},
      {"no quote marker, no divs", "abcdefgh", "efgh"},
      // Without any </div> steps 2 and 3 do nothing; step 4 still cuts through <div>.
      {"no </div>", "<div class=\"q\">rating<div>body and the rest", "body and the rest"},
      // Step 4 without a <div> removes the first four bytes of what is left.
      {"no <div> after the rating", "<div class=\"q\">r</div>plain</div>", "cplain"},
      {"too short for any cut but the last", "x<div", "v"},
      {"marker only", "<div class=\"q\">", "class=\"q\">"},
      {"body kept byte for byte", kRating + "<div>" + std::string("a\r\n\0b\xFF", 6) + "</div></div>",
       std::string("a\r\n\0b\xFF", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractQuoteBody(c.page), c.expected) << c.what;
}

}  // namespace
}  // namespace tovinex

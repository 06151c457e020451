#include "QuoteExtraction.h"

#include "ByteString.h"

namespace tovinex {

namespace {
constexpr std::string_view QuoteStart = R"(<div class="q">)";
constexpr std::string_view DivEnd = "</div>";
constexpr std::string_view DivStart = "<div>";
}  // namespace

std::string ExtractQuoteBody(std::string s) {
  // Drop everything before the quote block and its leading '<', so that the
  // block's own "div c" survives as a filler for the next cut to start after.
  int p = find(s, QuoteStart);
  remove(s, 1, p);
  // From position 6 (the "l" of "class") through the rating block's </div>.
  p = find(s, DivEnd);
  remove(s, 6, p);
  // The body's </div> and everything after it.
  p = find(s, DivEnd);
  remove(s, p, length(s));
  // Everything up to and including the body's <div>; without one, still four bytes.
  p = find(s, DivStart);
  remove(s, 1, p + 4);
  return s;
}

}  // namespace tovinex

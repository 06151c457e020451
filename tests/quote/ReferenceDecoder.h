#pragma once
// The decoding exactly as first described: replace the first occurrence, then
// search again from position 1, for each row in turn. Quadratic, and kept only
// to check the real decoder against.

#include <string>
#include <string_view>
#include <utility>

#include "ByteString.h"

namespace tovinex::reference {

inline std::string ReplaceAll(std::string text, std::string_view search, std::string_view repl) {
  while (find(text, search) > 0) {
    const int p = find(text, search);
    remove(text, p, length(search));
    insert(text, p, repl);
  }
  return text;
}

inline const std::pair<std::string_view, std::string_view> kRows[] = {
    {"<br>", "\r"},      {"<br />", "\r"},     {"&quot;", "\""},     {"&lt;", "<"},      {"&gt;", ">"},
    {"&amp;", "&"},      {"&curren;", "\xA4"}, {"&brvbar;", "\xA6"}, {"&sect;", "\xA7"}, {"&copy;", "\xA9"},
    {"&ordf;", "?"},     {"&laquo;", "\xAB"},  {"&reg;", "\xAE"},    {"&deg;", "\xB0"},  {"&plusmn;", "\xB1"},
    {"&micro;", "\xB5"}, {"&para;", "\xB6"},   {"&middot;", "\xB7"}, {"&sup1;", "?"},    {"&euro;", "\x88"},
};

inline std::string DecodeMarkup(std::string text) {
  for (const auto& [search, repl] : kRows) text = ReplaceAll(std::move(text), search, repl);
  return text;
}

}  // namespace tovinex::reference

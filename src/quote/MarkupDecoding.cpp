#include "MarkupDecoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ContainsBytes.h"

namespace tovinex {

namespace {

// Matching automaton of one search text: state k means that the last k bytes
// pushed equal the first k bytes of the search text.
class Matcher {
 public:
  explicit Matcher(std::string_view search)
      : size_(static_cast<std::uint8_t>(search.size())), next_(search.size()) {
    next_[0].fill(0);
    next_[0][byte(search[0])] = 1;
    std::uint8_t fallback = 0;
    for (std::size_t k = 1; k < search.size(); ++k) {
      next_[k] = next_[fallback];
      next_[k][byte(search[k])] = static_cast<std::uint8_t>(k + 1);
      fallback = next_[fallback][byte(search[k])];
    }
  }
  std::uint8_t size() const { return size_; }
  std::uint8_t next(std::uint8_t state, char c) const { return next_[state][byte(c)]; }

 private:
  static unsigned char byte(char c) { return static_cast<unsigned char>(c); }
  std::uint8_t size_;
  std::vector<std::array<std::uint8_t, 256>> next_;
};

}  // namespace

std::string ReplaceAll(std::string text, std::string_view search, std::string_view repl) {
  // Most rows find nothing in a body.
  if (search.empty() || !ContainsBytes(text, search)) return text;
  if (repl.size() >= search.size() || search.size() > 250)
    throw std::invalid_argument(
        "ReplaceAll: replacement must be shorter than a search text of at most 250 bytes");

  // The output is a stack: bytes go on it with the matcher's state after each
  // one. It never holds a whole occurrence, so an occurrence completed by the
  // byte just pushed is the leftmost of the whole text, the one a rescan from
  // position 1 would replace; popping it and feeding the replacement in front
  // of the rest of the input is therefore that rescan's next step.
  const Matcher matcher(search);
  std::string out;
  std::vector<std::uint8_t> states{0};  // states[k]: the state after out[0..k)
  out.reserve(text.size());
  states.reserve(text.size() + 1);
  std::string pending;  // replacement bytes still to feed, last one first

  std::size_t in = 0;
  while (in < text.size() || !pending.empty()) {
    if (pending.empty() && states.back() == 0) {
      // Bytes before the next possible start of a match leave the state at 0.
      const std::size_t stop = std::min(text.find(search[0], in), text.size());
      out.append(text, in, stop - in);
      states.resize(states.size() + (stop - in), 0);
      in = stop;
      if (in == text.size()) break;
    }
    char c;
    if (!pending.empty()) {
      c = pending.back();
      pending.pop_back();
    } else {
      c = text[in++];
    }
    out.push_back(c);
    states.push_back(matcher.next(states.back(), c));
    if (states.back() == matcher.size()) {
      out.erase(out.size() - search.size());
      states.resize(states.size() - search.size());
      pending.append(repl.rbegin(), repl.rend());
    }
  }
  return out;
}

std::string DecodeMarkup(std::string text) {
  // The order matters: rows 3 to 5 run before "&amp;" is decoded, so an escaped
  // entity of theirs stays literal, while those after it decode all the way.
  static constexpr std::pair<std::string_view, std::string_view> kRows[] = {
      {"<br>", "\r"},     {"<br />", "\r"},     {"&quot;", "\""},     {"&lt;", "<"},
      {"&gt;", ">"},      {"&amp;", "&"},       {"&curren;", "\xA4"}, {"&brvbar;", "\xA6"},
      {"&sect;", "\xA7"}, {"&copy;", "\xA9"},   {"&ordf;", "?"},      {"&laquo;", "\xAB"},
      {"&reg;", "\xAE"},  {"&deg;", "\xB0"},    {"&plusmn;", "\xB1"}, {"&micro;", "\xB5"},
      {"&para;", "\xB6"}, {"&middot;", "\xB7"}, {"&sup1;", "?"},      {"&euro;", "\x88"},
  };
  for (const auto& [search, repl] : kRows) text = ReplaceAll(std::move(text), search, repl);
  return text;
}

}  // namespace tovinex

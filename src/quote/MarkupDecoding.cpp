#include "MarkupDecoding.h"

#include <span>
#include <string_view>

namespace tovinex {

namespace {

struct Entity {
  std::string_view name;  // between the "&" and the ";"
  char byte;
};

// Decoded before "&amp;", so that an escaped one of these stays literal.
constexpr Entity kEscapes[] = {{"quot", '"'}, {"lt", '<'}, {"gt", '>'}};
// Decoded after it, so that an escaped one decodes all the way.
constexpr Entity kSymbols[] = {
    {"curren", '\xA4'}, {"brvbar", '\xA6'}, {"sect", '\xA7'}, {"copy", '\xA9'},   {"ordf", '?'},
    {"laquo", '\xAB'},  {"reg", '\xAE'},    {"deg", '\xB0'},  {"plusmn", '\xB1'}, {"micro", '\xB5'},
    {"para", '\xB6'},   {"middot", '\xB7'}, {"sup1", '?'},    {"euro", '\x88'},
};

// The entity whose name and ";" begin rest, if it is one of rows.
const Entity* EntityAt(std::string_view rest, std::span<const Entity> rows) {
  // Comparing the first letter and the ";" before the whole name spares most
  // calls to memcmp, which would otherwise cost more than the rest of the pass.
  if (rest.empty()) return nullptr;
  for (const Entity& entity : rows) {
    const std::size_t size = entity.name.size();
    if (entity.name[0] == rest[0] && rest.size() > size && rest[size] == ';' && rest.starts_with(entity.name))
      return &entity;
  }
  return nullptr;
}

}  // namespace

// The decoding is defined by twenty rows in turn ("<br>", "<br />", "&quot;",
// "&lt;", "&gt;", "&amp;", then the symbols), each replacing its first
// occurrence and searching again from the start, as the tests' reference
// decoder does. Twenty passes over a body are slow even when each is linear;
// one pass from left to right gives the same text, and it writes in place,
// every replacement being shorter than what it replaces:
// - each search text holds its "<" or "&" only as its first byte, so no two
//   occurrences overlap, and no row can take bytes another would;
// - no replacement byte occurs in the search text of its row or a later one, so
//   a replaced occurrence never forms a new one with its neighbours, and what
//   the pass has written need not be read again;
// - but "&amp;" gives "&", the first byte of itself and of the symbols: so an
//   "&" followed by any number of "amp;" is one "&" to the symbols' rows, and
//   to the escapes' rows, which ran before it, only when that number is 0.
std::string DecodeMarkup(std::string text) {
  const char* const end = text.data() + text.size();
  const char* in = text.data();
  char* out = text.data();
  while (in != end) {
    const char c = *in++;
    const std::string_view rest(in, static_cast<std::size_t>(end - in));
    if (c == '<') {
      if (rest.starts_with("br>")) {
        in += 3;
        *out++ = '\r';
      } else if (rest.starts_with("br />")) {
        in += 5;
        *out++ = '\r';
      } else {
        *out++ = c;
      }
    } else if (c == '&') {
      std::string_view after = rest;
      while (after.starts_with("amp;")) after.remove_prefix(4);
      const Entity* entity = EntityAt(after, kSymbols);
      if (entity == nullptr && after.size() == rest.size()) entity = EntityAt(after, kEscapes);
      in = after.data();
      if (entity != nullptr) in += entity->name.size() + 1;
      *out++ = entity != nullptr ? entity->byte : c;
    } else {
      *out++ = c;
    }
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

}  // namespace tovinex

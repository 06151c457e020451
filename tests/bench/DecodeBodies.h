#pragma once

// Adversarial bodies of the markup decoder, each made to a size.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovinex::bench {

inline std::string Repeat(std::string_view piece, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

struct DecodeBody {
  std::string_view name;
  std::string (*make)(std::size_t bytes);
};

inline constexpr std::array<DecodeBody, 5> kDecodeBodies{{
    {"amp_runs", [](std::size_t bytes) { return Repeat("&amp;", bytes); }},
    {"amp_chain", [](std::size_t bytes) { return "&" + Repeat("amp;", bytes); }},
    {"br_runs", [](std::size_t bytes) { return Repeat("<br>", bytes); }},
    {"every_entity",
     [](std::size_t bytes) {
       return Repeat("&amp;quot;&amp;amp;&lt;br&gt;&euro;&middot;&plusmn;&sup1;<br />&laquo;&raquo;", bytes);
     }},
    {"cyrillic", [](std::size_t bytes) { return Repeat("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! ", bytes); }},
}};

}  // namespace tovinex::bench

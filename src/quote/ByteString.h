#pragma once
// The byte-string vocabulary the quote code is written in. Every text is
// Windows-1251 bytes in a std::string; positions are 1-based, lengths in bytes.

#include <string>
#include <string_view>

namespace tovinex {

// Position of the first occurrence of x in s, searching from position 1;
// 0 when x does not occur or either string is empty.
int find(std::string_view s, std::string_view x);

// Removes n bytes starting at position i. Nothing happens when i is below 1 or
// past the end, or when n is 0 or less; an n reaching past the end is cut.
void remove(std::string& s, int i, int n);

// Inserts x before position i; below 1 counts as 1, past the end as the end.
void insert(std::string& s, int i, std::string_view x);

int length(std::string_view s);

}  // namespace tovinex

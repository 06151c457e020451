#include "ByteString.h"

#include <algorithm>
#include <climits>

namespace tovinex {

namespace {
// Quote pages are bounded far below 2 GiB by the HTTP client's body limit;
// clamping keeps the int positions of the vocabulary well defined regardless.
int toPosition(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX)); }
}  // namespace

int find(std::string_view s, std::string_view x) {
  if (s.empty() || x.empty()) return 0;
  const std::size_t at = s.find(x);
  return at == std::string_view::npos ? 0 : toPosition(at + 1);
}

void remove(std::string& s, int i, int n) {
  if (i < 1 || i > length(s) || n <= 0) return;
  s.erase(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(n));
}

void insert(std::string& s, int i, std::string_view x) {
  const int at = std::clamp(i, 1, length(s) + 1);
  s.insert(static_cast<std::size_t>(at - 1), x);
}

int length(std::string_view s) { return toPosition(s.size()); }

}  // namespace tovinex

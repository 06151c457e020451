#include "ContainsBytes.h"

#include <algorithm>
#include <functional>

namespace tovinex {

// Windows' C library has no memmem; Horspool's skips come nearest.
bool ContainsBytes(std::string_view text, std::string_view search) {
  return std::search(text.begin(), text.end(),
                     std::boyer_moore_horspool_searcher(search.begin(), search.end())) != text.end();
}

}  // namespace tovinex

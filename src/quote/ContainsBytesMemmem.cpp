#include "ContainsBytes.h"

#include <cstring>

namespace tovinex {

// glibc's memmem is the fastest at it.
bool ContainsBytes(std::string_view text, std::string_view search) {
  return memmem(text.data(), text.size(), search.data(), search.size()) != nullptr;
}

}  // namespace tovinex

#pragma once

#include <string_view>

namespace tovinex {

// Whether text holds search (not empty) anywhere; fast also where text is
// full of search's first byte, which std::string_view::find is not.
bool ContainsBytes(std::string_view text, std::string_view search);

}  // namespace tovinex

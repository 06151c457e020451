#pragma once

#include <string>

namespace tovinex {

// Cuts the raw mark-up of the first quote body out of a whole page of the
// site by four fixed-marker cuts. Never fails: a missing marker degrades the
// cut instead, so a page of another shape yields some stretch of its mark-up.
std::string ExtractQuoteBody(std::string QuotePage);

}  // namespace tovinex

#pragma once

#include <span>
#include <string_view>

namespace tovinex::sample_site {

// The quote bodies the sample site publishes, as the site writes them: mark-up
// with line-break tags and character entities, one line of page source each.
std::span<const std::u16string_view> SampleQuoteMarkup();

}  // namespace tovinex::sample_site

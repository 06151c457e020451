// Extraction then decoding of arbitrary bytes: never a crash, and the decoder
// always agrees with the rescan it replaces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MarkupDecoding.h"
#include "QuoteExtraction.h"
#include "ReferenceDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const std::string body = tovinex::ExtractQuoteBody(page);
  if (tovinex::DecodeMarkup(body) != tovinex::reference::DecodeMarkup(body)) std::abort();
  return 0;
}

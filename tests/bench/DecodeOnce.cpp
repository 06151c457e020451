// Decodes one adversarial body once, for counting the decoder's instructions
// (decode-instructions.sh): a count that no load on the machine changes.
//   decode_once BODY MIB
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "DecodeBodies.h"
#include "MarkupDecoding.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  for (const tovinex::bench::DecodeBody& kind : tovinex::bench::kDecodeBodies) {
    if (kind.name != std::string_view(argv[1])) continue;
    const std::string body = kind.make(std::strtoul(argv[2], nullptr, 10) << 20);
    std::printf("%zu\n", tovinex::DecodeMarkup(body).size());
    return 0;
  }
  std::fprintf(stderr, "decode_once: no body named %s\n", argv[1]);
  return 2;
}

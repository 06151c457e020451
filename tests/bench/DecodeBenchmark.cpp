// Growth of the markup decoder on adversarial bodies: the time per byte must
// stay flat from 1 MiB to 4 MiB.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "MarkupDecoding.h"
#include "QuoteExtraction.h"

namespace {

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string s;
  // The last piece may pass the size asked for: 1 MiB of 5-byte pieces ends at 1048580 bytes, not
  // 1048576. The extra room avoids a reallocation.
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s += piece;
  return s;
}

std::string AmpRuns(std::size_t bytes) { return Repeat("&amp;", bytes); }
// Turning the leading &amp; into & puts that & before the next "amp;", so each replacement forms a
// new entity.
std::string AmpChain(std::size_t bytes) { return "&" + Repeat("amp;", bytes); }
std::string BreakRuns(std::size_t bytes) { return Repeat("<br>", bytes); }
std::string Cyrillic(std::size_t bytes) { return Repeat("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! ", bytes); }
std::string EveryEntity(std::size_t bytes) {
  return Repeat("&amp;quot;&amp;amp;&lt;br&gt;&euro;&middot;&plusmn;&sup1;<br />&laquo;&raquo;", bytes);
}

void Decode(benchmark::State& state, const std::function<std::string(std::size_t)>& make) {
  // The argument counts MiB; the body is made before the timed loop.
  const std::string body = make(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(tovinex::DecodeMarkup(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

}  // namespace

// Linear decoding takes about four times as long for Arg(4) as for Arg(1); quadratic decoding
// would take about sixteen times.
BENCHMARK_CAPTURE(Decode, amp_runs, AmpRuns)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, amp_chain, AmpChain)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, br_runs, BreakRuns)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, every_entity, EveryEntity)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, cyrillic, Cyrillic)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Growth of the markup decoder on adversarial bodies: the time per byte must
// stay flat from 1 MiB to 4 MiB. 16 MiB shows it once no cache holds the body.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "DecodeBodies.h"
#include "MarkupDecoding.h"

namespace {

void Decode(benchmark::State& state, const tovinex::bench::DecodeBody& kind) {
  const std::string body = kind.make(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(tovinex::DecodeMarkup(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (const tovinex::bench::DecodeBody& kind : tovinex::bench::kDecodeBodies) {
    benchmark::RegisterBenchmark(("Decode/" + std::string(kind.name)).c_str(), Decode, kind)
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

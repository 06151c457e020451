#!/usr/bin/env bash
# 200 checks in a row against the sample site with 100 KiB pages on loopback
# (check_benchmark: QuoteCheck and HttpClient, each check started when the
# last ended), beside curl fetching the same URL 200 times in one process over
# one kept connection. Both are timed as whole processes, in turn, over
# several rounds after a warm-up; printed are the median wall time of each,
# the ratio (the goal: ours at most 1.5 times curl's) and our CPU time per
# check as the process itself measures it.
#   tests/bench/checks.sh [build-dir]     (default: build-bench in the checkout)
#   TOVINEX_BENCH_ROUNDS=N                (rounds counted; default 9)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
checks=200
rounds=${TOVINEX_BENCH_ROUNDS:-9}

fail() {
  echo "checks: $*" >&2
  exit 1
}

for tool in cmake ninja curl; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh once"
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target check_benchmark sample_site >/dev/null

work=$(mktemp -d)
site=
cleanup() {
  [[ -z $site ]] || kill "$site" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/kvotarium-sample-site" --port 0 --host 127.0.0.1 --pad-kib 100 >"$work/site.out" 2>&1 &
site=$!
for _ in $(seq 100); do
  grep -q '^listening on' "$work/site.out" && break
  sleep 0.05
done
port=$(sed -n 's/^listening on //p' "$work/site.out")
[[ -n $port ]] || fail "the sample site did not start: $(cat "$work/site.out")"
url=http://127.0.0.1:$port/

ours=("$build/tests/bench/check_benchmark" "$port" "$checks")
theirs=(curl -s)
for ((i = 0; i < checks; i++)); do theirs+=(-o /dev/null "$url"); done

# curl must really get 200 pages of 100 KiB over one connection.
read -r ok bytes connects < <(curl -s "${theirs[@]:2}" -w '%{http_code} %{size_download} %{num_connects}\n' |
  awk '$1 == 200 { ok++ } { bytes += $2; connects += $3 } END { print ok + 0, bytes + 0, connects + 0 }')
((ok == checks && bytes >= checks * 100 * 1024 && connects == 1)) ||
  fail "curl got $ok pages with status 200, $bytes bytes, over $connects connections"

now_us() { echo "${EPOCHREALTIME/./}"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/ours" >"$work/theirs" >"$work/cpu"
for ((round = 0; round <= rounds; round++)); do
  start=$(now_us)
  "${ours[@]}" >"$work/report" || fail "checks failed: $(cat "$work/report")"
  ours_us=$(($(now_us) - start))
  start=$(now_us)
  "${theirs[@]}"
  theirs_us=$(($(now_us) - start))
  ((round > 0)) || continue # the warm-up
  echo "$ours_us" >>"$work/ours"
  echo "$theirs_us" >>"$work/theirs"
  sed -n 's/^cpu: .*, \([0-9.]*\) ms per check$/\1/p' "$work/report" >>"$work/cpu"
done

ours_ms=$(median <"$work/ours" | awk '{ printf "%.1f", $1 / 1000 }')
theirs_ms=$(median <"$work/theirs" | awk '{ printf "%.1f", $1 / 1000 }')
cpu_ms=$(median <"$work/cpu")
echo "$checks checks of $url (100 KiB pages), median of $rounds rounds, whole processes:"
echo "  check_benchmark: $ours_ms ms wall"
echo "  curl:            $theirs_ms ms wall"
awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { printf "  ratio:           %.2f (goal: at most 1.50)\n", a / b }'
echo "  CPU per check:   $cpu_ms ms (check_benchmark, user + system)"

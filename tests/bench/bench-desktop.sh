# shellcheck shell=bash disable=SC2154 # work and pids are the sourcing script's
# What the resource benchmarks share on their virtual desktop; sourced by
# resources.sh and resources-wine.sh, which set work (a scratch folder) and
# pids (processes to end) first.

fail() {
  echo "resources: $*" >&2
  exit 1
}

now_us() { echo "${EPOCHREALTIME/./}"; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status_kib() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status; }

# Starts the sample site program $1 on 127.0.0.1, port $2, logging each request.
start_site() {
  "$1" --port "$2" --host 127.0.0.1 --log "$work/requests" >"$work/site.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do grep -q "^listening on" "$work/site.out" && break; sleep 0.05; done
  grep -q "^listening on $2" "$work/site.out" || fail "the sample site did not start: $(cat "$work/site.out")"
}
requests() { grep -c '^GET ' "$work/requests" || true; }

# Sets panel to trayer's panel window.
find_panel() {
  panel=
  for _ in $(seq 200); do
    panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n1) && [[ -n $panel ]] && return
    sleep 0.05
  done
  fail "trayer's panel did not appear"
}

# The figures table's awk: each input line holds a program's name and its
# figures, tray_floor's and fair_floor's first; END prints header() and a
# row() for each figure, with each program's ratios to both floors.
# shellcheck disable=SC2016,SC2034 # awk code, used by the sourcing script
table_awk='
  function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : (a > 0 ? "inf" : "-") }
  function header(   i, line) {
    line = sprintf("%-36s", "")
    for (i = 1; i <= n; i++) line = line sprintf(" %12s", name[i])
    for (i = 3; i <= n; i++) line = line sprintf(" %9s %9s", name[i] "/tray", name[i] "/fair")
    print line
  }
  function row(label, format, field, scale,   i, line) {
    line = sprintf("%-36s", label)
    for (i = 1; i <= n; i++) line = line sprintf(" %12" format, v[name[i], field] * scale)
    for (i = 3; i <= n; i++)
      line = line sprintf(" %9s %9s", ratio(v[name[i], field], v["tray_floor", field]),
        ratio(v[name[i], field], v["fair_floor", field]))
    print line
  }
  NF { n++; name[n] = $1; for (f = 2; f <= NF; f++) v[$1, f] = $f }'

# Prints each program's times to its icon (dock_ms, a list of milliseconds
# per program) and sets dock to their medians.
report_starts() {
  local name
  for name in "${programs[@]}"; do
    printf '  %-10s ms: %s\n' "$name" "${dock_ms[$name]}"
    # shellcheck disable=SC2004,SC2034,SC2086 # the caller's associative array; a list of numbers
    dock[$name]=$(median ${dock_ms[$name]})
  done
}

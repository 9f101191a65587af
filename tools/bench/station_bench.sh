#!/usr/bin/env bash
# station_bench.sh [BUILD_DIR] [RUNS]: a station's run (version, send-konfig
# --verify, status on one connection) as zk3ctl's batch against zk3sim, timed
# with hyperfine beside zk3_exchange.py (pyserial) doing the same steps in one
# process; then the same batch with --unit and --results, to show what the
# results line costs a unit. Once on the bare pseudo-terminal and once with
# --line-rate (38400 bit/s 8N1). Prints the medians and the ratios.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-100}
here=$(cd "$(dirname "$0")" && pwd)
ctl=$build/ctl/zk3ctl
sim=$build/sim/zk3sim
script=$here/zk3_exchange.py
for tool in hyperfine /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "station_bench.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import serial' 2>/dev/null ||
  { echo "station_bench.sh: python3-serial is missing (tools/install-deps.sh)" >&2; exit 1; }

tmp=$(mktemp -d)
sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  sim_pid=
}
trap 'stop_sim; rm -rf "$tmp"' EXIT

start_sim() {
  "$sim" --xcode-interval-ms 0 "$@" >"$tmp/sim.out" 2>/dev/null &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$tmp/sim.out" ] && break
    sleep 0.05
  done
  port=$(head -n 1 "$tmp/sim.out")
  [ -n "$port" ] || { echo "station_bench.sh: zk3sim gave no line" >&2; exit 1; }
}

measure() {  # label, zk3sim options...
  local label=$1
  shift
  start_sim "$@"
  local file=$tmp/anlage.txt band=$tmp/band.txt results=$tmp/ergebnisse.jsonl
  rm -f "$file" "$results"
  "$ctl" --port "$port" read-konfig "$file" >/dev/null
  printf 'version\nsend-konfig %s --verify\nstatus\n' "$file" >"$band"
  echo "## $label (zk3sim --xcode-interval-ms 0 $*), $runs runs each, load: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  hyperfine -N --style none --warmup 5 --runs "$runs" --export-json "$tmp/station.json" \
    "$ctl --port $port batch $band" \
    "$script $port station $file" \
    "$ctl --port $port --json batch $band" \
    "$ctl --port $port --json --unit SN-4711 --results $results batch $band" >/dev/null
  /usr/bin/python3 - "$tmp/station.json" "$results" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
med = [x["median"] * 1000 for x in r]
sd = [x["stddev"] * 1000 for x in r]
names = ["zk3ctl batch", "pyserial script, one process", "zk3ctl --json batch",
         "zk3ctl --json --unit --results batch"]
print("| Run | median | stddev |")
print("|---|---|---|")
for n, m, s in zip(names, med, sd):
    print(f"| {n} | {m:.1f} ms | {s:.1f} ms |")
print(f"\nzk3ctl / script: {med[0] / med[1]:.2f} (goal at most 1.2)")
print(f"--results per unit: {med[3] - med[2]:+.2f} ms (goal at most 2 ms)")
lines = open(sys.argv[2]).read().splitlines()
print(f"results lines written: {len(lines)}, each whole: {all(json.loads(l)['exit'] == 0 for l in lines)}")
PY
  echo
  stop_sim
}

measure "On the bare pseudo-terminal"
measure "At the line's pace" --line-rate

#!/usr/bin/env bash
# ctl_latency.sh [BUILD_DIR] [RUNS]: zk3ctl's version, status and send-konfig
# --verify against zk3sim, each as a whole process, timed with hyperfine side
# by side with zk3_exchange.py (pyserial) doing the same exchange; once on the
# bare pseudo-terminal and once with --line-rate (38400 bit/s 8N1). Then a
# batch of version, send-konfig --verify and status against the three run one
# by one. Prints the medians, the ratios and the line's wire time.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
ctl=$build/ctl/zk3ctl
sim=$build/sim/zk3sim
script=$here/zk3_exchange.py
for tool in hyperfine /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "ctl_latency.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import serial' 2>/dev/null ||
  { echo "ctl_latency.sh: python3-serial is missing (tools/install-deps.sh)" >&2; exit 1; }

tmp=$(mktemp -d)
sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  sim_pid=
}
trap 'stop_sim; rm -rf "$tmp"' EXIT

start_sim() {
  "$sim" --xcode-interval-ms 0 "$@" >"$tmp/sim.out" 2>"$tmp/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$tmp/sim.out" ] && break
    sleep 0.05
  done
  port=$(head -n 1 "$tmp/sim.out")
  [ -n "$port" ] || { echo "ctl_latency.sh: zk3sim gave no line" >&2; cat "$tmp/sim.err" >&2; exit 1; }
}

# Wire time in ms at 3840 bytes/s. version: request 5 + answer 14 bytes;
# status: version + 5 + 12; send-konfig --verify: version + block 101 and
# read request 5 out, the block 101 back (the ACK's 5 bytes come back while
# the read request goes out).
wire_ms() { /usr/bin/python3 -c "print(f'{$1 / 3840 * 1000:.1f}')"; }

report() {  # JSON of hyperfine, then pairs: name, zk3ctl index, script index, wire bytes
  /usr/bin/python3 - "$@" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
med = [r["median"] * 1000 for r in results]
rows = sys.argv[2:]
print("| Command | zk3ctl median | script median | zk3ctl / script | wire time | zk3ctl - wire time |")
print("|---|---|---|---|---|---|")
for i in range(0, len(rows), 4):
    name, c, s, wire = rows[i], int(rows[i + 1]), int(rows[i + 2]), int(rows[i + 3])
    w = wire / 3840 * 1000
    print(f"| {name} | {med[c]:.1f} ms | {med[s]:.1f} ms | {med[c] / med[s]:.2f} | "
          f"{w:.1f} ms ({wire} bytes) | {med[c] - w:.1f} ms |")
EOF
}

measure() {  # label, zk3sim options...
  local label=$1
  shift
  start_sim "$@"
  local file=$tmp/anlage.txt
  rm -f "$file"
  "$ctl" --port "$port" read-konfig "$file" >/dev/null
  echo "## $label (zk3sim --xcode-interval-ms 0 $*), $runs runs each, load: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$tmp/short.json" \
    "$ctl --port $port version" "$script $port version" \
    "$ctl --port $port status" "$script $port status" \
    "$ctl --port $port send-konfig $file --verify" "$script $port send-konfig $file" >/dev/null
  report "$tmp/short.json" version 0 1 19 status 2 3 36 "send-konfig F --verify" 4 5 226
  echo
  printf 'version\nsend-konfig %s --verify\nstatus\n' "$file" >"$tmp/batch.txt"
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$tmp/batch.json" \
    "sh -c '$ctl --port $port version >/dev/null && $ctl --port $port send-konfig $file --verify >/dev/null && $ctl --port $port status >/dev/null'" \
    "sh -c '$ctl --port $port batch $tmp/batch.txt >/dev/null'" >/dev/null
  /usr/bin/python3 - "$tmp/batch.json" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
one, batch = (x["median"] * 1000 for x in r)
wire = (19 + 207 + 17) / 3840 * 1000
print("| version, send-konfig F --verify, status | median | wire time |")
print("|---|---|---|")
print(f"| one by one, three processes | {one:.1f} ms | {wire:.1f} ms |")
print(f"| batch, one process and connection | {batch:.1f} ms | {wire:.1f} ms |")
print(f"\nbatch / one by one: {batch / one:.2f}")
EOF
  echo
  stop_sim
}

measure "On the bare pseudo-terminal"
measure "At the line's pace" --line-rate

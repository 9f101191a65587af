#!/bin/sh
# CPU time the program uses while connected and idle: zk3sim without X-codes
# on a pseudo-terminal, the program offscreen, CPU time (user + system) over
# SECONDS once it has connected.
# Usage: tools/idle_cpu.sh BUILD_DIR [SECONDS]
set -eu
build=$1
seconds=${2:-60}
out=$(mktemp -d)
"$build/sim/zk3sim" --xcode-interval-ms 0 >"$out/sim.out" 2>/dev/null &
sim=$!
trap 'kill $sim ${prog:-} 2>/dev/null || true; rm -rf "$out"' EXIT
while [ ! -s "$out/sim.out" ]; do sleep 0.1; done
ZK3_PORTS=$(head -n 1 "$out/sim.out") QT_QPA_PLATFORM=offscreen "$build/app/zk3konfig" &
prog=$!
sleep 5  # connected after a few ticks
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=$(ticks $prog)
sleep "$seconds"
after=$(ticks $prog)
hz=$(getconf CLK_TCK)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" \
    'BEGIN { cpu = (a - b) / hz; printf "CPU %.2f s in %d s = %.3f %% of a core\n", cpu, s, 100 * cpu / s }'

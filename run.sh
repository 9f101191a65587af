#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller simulator on a
# pseudo-terminal and the tool connected to it. Options go to the simulator;
# --no-build starts the programs already built in build/ as they are.
set -euo pipefail
cd "$(dirname "$0")"
build=yes
sim_options=()
for option in "$@"; do
  if [ "$option" = --no-build ]; then build=no; else sim_options+=("$option"); fi
done
if [ $build = yes ]; then
  tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target zk3sim zk3konfig
fi
for program in build/sim/zk3sim build/app/zk3konfig; do
  [ -x "$program" ] || { echo "$program is not built: run ./run.sh without --no-build." >&2; exit 1; }
done
out=build/zk3sim.out
: >"$out"
build/sim/zk3sim ${sim_options[@]+"${sim_options[@]}"} >"$out" 2>build/zk3sim.log &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true' EXIT
line=""
for _ in $(seq 100); do
  line=$(head -n 1 "$out")
  [ -n "$line" ] && break
  kill -0 $sim_pid 2>/dev/null || { cat build/zk3sim.log >&2; exit 1; }
  sleep 0.1
done
[ -n "$line" ] || { echo "The simulator did not start." >&2; exit 1; }
echo "Controller simulator listens on $line (its log: build/zk3sim.log)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the window under xvfb-run."
  ZK3_PORTS="$line" xvfb-run -a build/app/zk3konfig
else
  ZK3_PORTS="$line" build/app/zk3konfig
fi

#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller simulator on a
# pseudo-terminal and the tool connected to it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
fifo=$(mktemp -u)
mkfifo "$fifo"
build/sim/zk3sim "$@" >"$fifo" 2>build/zk3sim.log &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; rm -f "$fifo"' EXIT
read -r line <"$fifo"
echo "Controller simulator listens on $line (log: build/zk3sim.log)"
if [ -x build/app/zk3konfig ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting the window under xvfb-run."
    ZK3_PORTS="$line" xvfb-run -a build/app/zk3konfig
  else
    ZK3_PORTS="$line" build/app/zk3konfig
  fi
else
  echo "Press Ctrl+C to stop the simulator."
  wait $sim_pid
fi

#!/usr/bin/env bash
# network_latency.sh [BUILD_DIR] [RUNS]: zk3ctl's version, status and
# send-konfig --verify against zk3sim over three lines: the pseudo-terminal
# itself, ser2net's raw TCP port (socket://) and its RFC 2217 port
# (rfc2217://), each command as a whole process, timed with hyperfine side by
# side with zk3_exchange.py (pyserial) given the same port or URL. Prints the
# medians and the ratios.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
ctl=$build/ctl/zk3ctl
sim=$build/sim/zk3sim
script=$here/zk3_exchange.py
for tool in hyperfine ser2net /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "network_latency.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import serial' 2>/dev/null ||
  { echo "network_latency.sh: python3-serial is missing (tools/install-deps.sh)" >&2; exit 1; }

tmp=$(mktemp -d)
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap stop_all EXIT

# Two ports on 127.0.0.1 that nothing listens on now.
read -r raw_port rfc_port < <(/usr/bin/python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')

"$sim" --xcode-interval-ms 0 --link "$tmp/zk3" >"$tmp/sim.out" 2>"$tmp/sim.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/sim.out" ] && break; sleep 0.05; done
[ -s "$tmp/sim.out" ] || { echo "network_latency.sh: zk3sim gave no line" >&2; exit 1; }
cat >"$tmp/ser2net.yaml" <<YAML
%YAML 1.1
---
connection: &raw
    accepter: tcp,127.0.0.1,$raw_port
    connector: serialdev,$tmp/zk3,38400n81,local
connection: &rfc2217
    accepter: telnet(rfc2217),tcp,127.0.0.1,$rfc_port
    connector: serialdev,$tmp/zk3,38400n81,local
YAML
ser2net -n -d -c "$tmp/ser2net.yaml" >"$tmp/ser2net.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $rfc_port), 1).close()" 2>/dev/null && break
  sleep 0.05
done

file=$tmp/anlage.txt
"$ctl" --port "$tmp/zk3" read-konfig "$file" >/dev/null
echo "$runs runs each after 3 to warm up, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Line | Command | zk3ctl median | script median | zk3ctl / script |"
echo "|---|---|---|---|---|"
for port in "$tmp/zk3" "socket://127.0.0.1:$raw_port" "rfc2217://127.0.0.1:$rfc_port"; do
  # pyserial's RFC 2217 client waits for an answer to its DTR and RTS settings, which
  # ser2net does not give on a line without modem control: it is told not to.
  url=$port
  case $port in rfc2217://*) url="$port?ign_set_control" ;; esac
  hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$tmp/run.json" \
    "$ctl --port $port version" "$script $url version" \
    "$ctl --port $port status" "$script $url status" \
    "$ctl --port $port send-konfig $file --verify" "$script $url send-konfig $file" >/dev/null
  case $port in
    socket://*) line="raw TCP (socket://)" ;;
    rfc2217://*) line="RFC 2217 (rfc2217://)" ;;
    *) line="pseudo-terminal" ;;
  esac
  /usr/bin/python3 - "$tmp/run.json" "$line" <<'PY'
import json, sys
med = [r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]]
for i, name in enumerate(["version", "status", "send-konfig F --verify"]):
    c, s = med[2 * i], med[2 * i + 1]
    print(f"| {sys.argv[2]} | {name} | {c:.1f} ms | {s:.1f} ms | {c / s:.2f} |")
PY
done

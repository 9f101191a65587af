#!/usr/bin/env bash
# Pictures of the window for the documentation, against the controller
# simulator on the offscreen platform with a screen of a set size:
#   docs/zk3konfig.png             the window at its built size (1098x932)
#   docs/page<N>_1366x768.png      each page on a 1366x768 laptop screen, and at 125 % and
#   docs/page<N>_1366x768_125.png  150 % (QT_SCALE_FACTOR) on it, Fusion; the Windows
#   docs/page<N>_1366x768_150.png  program's picture is docs/windows.png (tools/windows/test.sh)
#   docs/sensorstatus.png, docs/dauertest_empfang.png   after a simulated hour
#   docs/linkquality.png, docs/chart.png   a line corrupting a fifth of the
#                                  frames on 1366x768, and the chart it saved
#   docs/outage.png                the window while the line is interrupted
#   docs/silent_1366x768.png       a controller gone silent on an open line, the
#                                  whole run's chart with report lanes and outage bands
#   docs/running_tests_1366x768.png   both tests running, seen from page 2
#   docs/chart_outage.png          the chart that run saved (1600x900)
#   docs/lauf_woche.png            a week-long run opened with "Lauf öffnen…"
#   docs/sensorpruefung.png        the dialog "Sensorprüfung" during a step, after
#                                  steps failed, not testable and interrupted
#   docs/verlauf.png               the window "Verlauf…" at a site: a read-back, a send from a file, an entry cut off
#   docs/servicebericht.png        the first page of a "Servicebericht": a visit that changed
#                                  a threshold and found faults (pdftoppm)
# Usage: tools/screenshots.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target zk3sim zk3konfig zk3_screenshots app_pty_tests zk3_open_run \
  zk3_history_shot app_tests report_tests >/dev/null

tmp=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

"$build/sim/zk3sim" --seed 7 >"$tmp/sim.out" 2>"$tmp/sim.log" &
sim_pid=$!
line=""
for _ in $(seq 100); do
  line=$(head -n 1 "$tmp/sim.out")
  [ -n "$line" ] && break
  sleep 0.1
done
[ -n "$line" ] || { echo "The simulator did not start." >&2; exit 1; }

# shot WIDTH HEIGHT PAGE FILE [SCALE]: the window on a screen of that size, at that
# scale (QT_SCALE_FACTOR, 1 unless given).
shot() {
  local screen="$tmp/screen_$1x$2.json"
  printf '{"screens":[{"name":"Screen","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96}]}\n' \
    "$1" "$2" >"$screen"
  # A settings folder of its own: no remembered size or splitter.
  rm -rf "$tmp/config"
  XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM="offscreen:configfile=$screen" \
    QT_SCALE_FACTOR="${5:-1}" ZK3_PORTS="$line" "$build/app/zk3konfig" --snapshot "$4" \
    --snapshot-page "$3" >/dev/null
  echo "$4"
}

shot 1920 1080 1 docs/zk3konfig.png
for page in 1 2 3; do
  shot 1366 768 "$page" "docs/page${page}_1366x768.png"
  shot 1366 768 "$page" "docs/page${page}_1366x768_125.png" 1.25
  shot 1366 768 "$page" "docs/page${page}_1366x768_150.png" 1.5
done

# The simulated hour and the corrupting line, in driven ticks.
printf '{"screens":[{"name":"Screen","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]}\n' \
  >"$tmp/laptop.json"
QT_QPA_PLATFORM="offscreen:configfile=$tmp/laptop.json" XDG_CONFIG_HOME="$tmp/config" \
  "$build/tests/soak/zk3_screenshots" docs
ZK3_OUTAGE_SNAPSHOT=docs/outage.png QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" \
  "$build/tests/app/app_pty_tests" --gtest_filter='LineOnPty.UnpluggedAndPluggedInAgain*' >/dev/null
echo docs/outage.png

tools/bench/make_week_csv.py "$tmp/week.csv"
QT_QPA_PLATFORM="offscreen:configfile=$tmp/laptop.json" XDG_CONFIG_HOME="$tmp/config" \
  "$build/tests/soak/zk3_open_run" "$tmp/week.csv" docs/lauf_woche.png | tail -n 1
ZK3_CHECK_SNAPSHOT=docs/sensorpruefung.png QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" \
  "$build/tests/app/app_tests" --gtest_filter='SensorCheckFormTest.TheVerdictsSay*' >/dev/null
echo docs/sensorpruefung.png
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" "$build/tests/soak/zk3_history_shot" docs/verlauf.png
ZK3_REPORT_KEEP="$tmp/bericht.pdf" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  "$build/tests/report/report_tests" --gtest_filter='ServiceReportTest.ThePdfHolds*' >/dev/null
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$tmp/bericht.pdf" docs/servicebericht
echo docs/servicebericht.png

#!/usr/bin/env bash
# evidence_scenarios.sh [BUILD_DIR]: the sensor check, the past runs and the
# history of configurations driven end to end, zk3ctl against zk3sim (its
# readings held through --control), under the locales C, de_DE, en_US and
# ko_KR (LOCALES="..." to choose). Each case prints its verdict line and exit
# status and is compared with what it must give; the script exits 1 when one
# differs. About two minutes: the cases run side by side, the longest waits
# for a step's 60 s.
set -uo pipefail
B=$(cd "${1:-build}" && pwd)
LOCALES=${LOCALES:-"C.UTF-8 de_DE.UTF-8 en_US.UTF-8 ko_KR.UTF-8"}
W=$(mktemp -d /tmp/zk3_evidence.XXXXXX)
trap '' PIPE
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

# Locales the system lacks are made here, for this run only.
for l in $LOCALES; do
  [ "$l" = C.UTF-8 ] && continue
  if ! locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}"; then
    mkdir -p "$W/locale" && localedef -i "${l%%.*}" -f UTF-8 "$W/locale/$l" 2>/dev/null &&
      export LOCPATH=$W/locale
  fi
done

# --- a simulated controller and zk3ctl sensor-check with a typed standard input
start_sim() {  # dir, zk3sim options...
  local d=$1; shift; mkdir -p "$d"
  # A session of its own: a controller stopped with SIGSTOP in a process group
  # without a parent in the session would be sent SIGHUP as soon as any other
  # member ends (a run of this script in the background).
  setsid "$B/sim/zk3sim" --control "$d/ctl" "$@" >"$d/sim.out" 2>"$d/sim.err" &
  echo $! >"$d/sim.pid"
  for _ in $(seq 100); do [ -s "$d/sim.out" ] && break; sleep 0.1; done
  head -1 "$d/sim.out"
}
wait_err() {  # dir, text on standard error
  for _ in $(seq 1500); do grep -q -- "$2" "$1/err" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
check_case() {  # name, locale, zk3sim options | zk3ctl options | steps
  local name=$1 loc=$2 simopts=$3 ctlopts=$4 steps=$5
  local d=$W/check/$loc/$name port
  # shellcheck disable=SC2086
  port=$(start_sim "$d" $simopts)
  local sim; sim=$(cat "$d/sim.pid")
  mkfifo "$d/in"
  ( exec 3<>"$d/in"
    # shellcheck disable=SC2086
    LANG=$loc LC_ALL=$loc "$B/ctl/zk3ctl" --port "$port" $ctlopts sensor-check <"$d/in" >"$d/out" 2>"$d/err"
    echo $? >"$d/rc" ) &
  exec {in}>"$d/in"
  local step
  for step in $steps; do
    case $step in
      enter) echo >&$in ;;
      note:*) echo "${step#note:}" >&$in ;;
      step:*) wait_err "$d" "Schritt ${step#step:} von 7" ;;
      sleep:*) sleep "${step#sleep:}" ;;
      stop) kill -STOP "$sim" ;;
      cont) kill -CONT "$sim" ;;
      *) echo "${step//=/ }" >"$d/ctl" ;;  # wind=24 -> "wind 24"
    esac
  done
  for _ in $(seq 1000); do [ -s "$d/rc" ] && break; sleep 0.1; done
  exec {in}>&-
  kill -CONT "$sim" 2>/dev/null; kill "$sim" 2>/dev/null
}
skip_rest() { local k s=""; for k in $(seq "$1" 7); do s+=" step:$k enter"; done; echo "$s"; }

# name | zk3sim | zk3ctl | steps | a text the output must hold | exit status
cases=(
  "wind_24|||wind=24 step:2 $(skip_rest 2)|Windrad: nicht bestanden, Start 24 km/h, erreicht 24 km/h, 60 s|1"
  "wind_255|||wind=255 step:2 $(skip_rest 2)|Windrad: nicht prüfbar (Startwert 255 km/h: mehr als 255 km/h meldet der Sensor nicht)|1"
  "rain_wet|||rain=1 step:1 enter step:2 enter step:4 $(skip_rest 4)|Regen: nicht prüfbar (der Regensensor war zu Beginn schon nass und ist nicht getrocknet)|1"
  "sun_dark|||sun=N=0 step:1 enter step:2 enter step:3 enter step:5 $(skip_rest 5)|Sonne Nord: nicht prüfbar (Startwert 0 klx: zu dunkel, um das Abdecken zu sehen)|1"
  "silent|||step:1 sleep:1.5 stop sleep:8 cont sleep:2 $(skip_rest 3)|Windrad: unterbrochen (ZK3 antwortet nicht: keine Antwort seit 3 s)|3"
  "late_answer|--delay-ms 2500|--timeout 3000|rain=1 enter enter step:3 rain=0 step:4 $(skip_rest 4)|Regen: nicht bestanden, Start Nein, erreicht Nein, 60 s|1"
  "typed_ahead|||note:a note:b enter enter enter enter enter|Windfahne: übersprungen, 0 s, Notiz: b|1"
  "unplugged|--unplug-after-ms 4000||step:1|Windrad: unterbrochen (Verbindung verloren)|3"
  "code_9||--json|direction=9 step:1 enter step:3 $(skip_rest 3)|\"start_value\":\"Code 9\",\"step\":\"Windfahne\"|1"
  "every_step||--json|wind=5 rain=0 sun=N=50 sun=O=50 sun=S=50 sun=W=50 step:1 sleep:2.5 wind=20 step:2 direction=1 sleep:1.3 direction=2 sleep:1.3 direction=3 sleep:1.3 direction=4 sleep:1.3 direction=5 sleep:1.3 direction=6 sleep:1.3 direction=7 sleep:1.3 direction=8 step:3 sleep:2.5 rain=1 step:4 sleep:2.5 sun=N=3 step:5 sleep:2.5 sun=O=3 step:6 sleep:2.5 sun=S=3 step:7 sleep:2.5 sun=W=3|\"all_passed\":true|0"
)
for loc in $LOCALES; do
  for c in "${cases[@]}"; do
    IFS='|' read -r name simopts ctlopts steps _ _ <<<"$c"
    check_case "$name" "$loc" "$simopts" "$ctlopts" "$steps" &
    pids+=($!)
  done
done

# --- past runs: each locale writes both tests, each reads every file back
runs() {
  local d=$W/runs port; mkdir -p "$d"; port=$(start_sim "$d" --xcode-interval-ms 400)
  local l r
  for l in $LOCALES; do
    LANG=$l LC_ALL=$l "$B/ctl/zk3ctl" --port "$port" sensor-test --csv "$d/s_$l.csv" --interval 1 --duration 4s >/dev/null 2>&1
    LANG=$l LC_ALL=$l "$B/ctl/zk3ctl" --port "$port" reception-test --csv "$d/r_$l.csv" --duration 3s >/dev/null 2>&1
  done
  kill "$(cat "$d/sim.pid")"
  for f in "$d"/[sr]_*.csv; do
    for r in $LOCALES; do
      LANG=$r LC_ALL=$r "$B/ctl/zk3ctl" analyze "$f" >"$d/a.out" 2>&1
      echo "read $(basename "$f") under $r: exit $? $(grep -E '^(Zeilen|Datum gelesen|Fehlerhafte)' "$d/a.out" | tr '\n' ' ')"
    done
  done
  local good=$d/s_de_DE.UTF-8.csv bad
  for bad in 32.01.27 31.02.27 13.13.27 99.99.99; do
    awk -v b="$bad" 'NR==3{l=$0; sub(/[0-9][0-9]\.[0-9][0-9]\.[0-9][0-9]/, b, l); print l} {print}' "$good" >"$d/bad.csv"
    "$B/ctl/zk3ctl" analyze "$d/bad.csv" >"$d/a.out" 2>&1
    echo "one row dated $bad: exit $? $(grep -E '^(Zeilen|Fehlerhafte)|  Zeile' "$d/a.out" | tr '\n' ' ')"
  done
  (head -1 "$good"; tail -n +2 "$good" | sed 's/[0-9][0-9]\.[0-9][0-9]\.[0-9][0-9]/99.99.99/') >"$d/none.csv"
  "$B/ctl/zk3ctl" analyze "$d/none.csv" >/dev/null 2>&1; echo "no row readable: exit $?"
  head -1 "$good" >"$d/header.csv"
  "$B/ctl/zk3ctl" analyze "$d/header.csv" >/dev/null 2>&1; echo "header only: exit $?"
}
runs >"$W/runs.txt" 2>&1 &
pids+=($!)

# --- the history: 500 entries named in the future, two writers at once, the site
history() {
  local d=$W/history p1 p2 i; mkdir -p "$d"
  p1=$(start_sim "$d/a"); p2=$(start_sim "$d/b")
  "$B/ctl/zk3ctl" --port "$p1" read-konfig "$d/base.txt" >/dev/null
  mkdir "$d/future"
  for i in $(seq 500); do
    cp "$d/base.txt" "$d/future/$(date -u -d "2031-01-01 + $i min" +%Y-%m-%d_%H-%M-%S)_empfangen.txt"
  done
  "$B/ctl/zk3ctl" --port "$p1" --history "$d/future" read-konfig "$d/today.txt" >/dev/null
  echo "500 in the future, one read: $(ls "$d/future"/*.txt | wc -l) entries, $(find "$d/future" -name "$(date +%Y-%m-%d)_*.txt" | wc -l) of today"
  mkdir "$d/two"
  local writers=() p
  for p in "$p1" "$p2"; do
    ( for i in 1 2 3 4 5 6; do
        "$B/ctl/zk3ctl" --port "$p" --history "$d/two" read-konfig --force "$d/w_${p##*/}_$i.txt" >/dev/null
      done ) &
    writers+=($!)
  done
  wait "${writers[@]}"
  echo "two writers, 6 each: $(ls "$d/two"/*.txt | wc -l) entries, $(ls "$d/two"/*.json | wc -l) notes"
  mkdir "$d/site"
  local c=("$B/ctl/zk3ctl" --port "$p1" --history "$d/site" --site "Schule Nord")
  "${c[@]}" read-konfig --force "$d/r.txt" >/dev/null
  "${c[@]}" send-konfig "$d/base.txt" >/dev/null
  "${c[@]}" compare "$d/base.txt" >/dev/null
  "${c[@]}" report --out "$d/b.pdf" >/dev/null 2>&1
  : >"$d/site/2027-01-04_23-00-00_empfangen_ZK3 V1.07.txt"
  echo "history with --site on four commands and an empty entry:"
  "$B/ctl/zk3ctl" --history "$d/site" history | sed "s#$d/##"
  "$B/ctl/zk3ctl" --history "$d/site" --json history | grep -c '"site":"Schule Nord"' | sed 's/^/  JSON entries with the site: /'
  kill "$(cat "$d/a/sim.pid")" "$(cat "$d/b/sim.pid")"
}
history >"$W/history.txt" 2>&1 &
pids+=($!)

wait
failed=0
for loc in $LOCALES; do
  for c in "${cases[@]}"; do
    IFS='|' read -r name _ _ _ want code <<<"$c"
    d=$W/check/$loc/$name
    got=$(cat "$d/rc" 2>/dev/null)
    if grep -qF -- "$want" "$d/out" && [ "$got" = "$code" ]; then r=ok; else r=DIFFERS; failed=1; fi
    printf '%-8s %-12s %-12s exit %s  %s\n' "$r" "$loc" "$name" "$got" \
      "$(grep -F -- "$want" "$d/out" | head -1 | cut -c1-110)"
  done
done
echo; cat "$W/runs.txt"
grep -q "exit [^0]" <(grep '^read ' "$W/runs.txt") && failed=1
grep -q 'Fehlerhafte Zeilen: [1-9]' <(grep '^read ' "$W/runs.txt") && failed=1
echo; cat "$W/history.txt"
echo; echo "Everything in $W"
exit $failed

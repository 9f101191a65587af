#!/usr/bin/env bash
# compare_faces.sh OLD_BUILD NEW_BUILD [OUT]: runs every zk3ctl case below with
# both builds, each against its own zk3sim on a pseudo-terminal (weather held
# through the control FIFO, so readings do not drift), and compares standard
# output, standard error, exit status and every file in the case's folder
# byte for byte. Only what changes from run to run is normalised first: clock
# times, dates, the pseudo-terminal's number, the case folder, the git part of
# the version, a PDF's own bytes (compared as pdftotext's text).
# Prints one line per case (same / DIFF) and the diffs; exits 1 on any DIFF.
# CASES=regex runs only the cases whose name matches.
set -uo pipefail
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
out=${3:-$(mktemp -d)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
fixtures=$out/fixtures

sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  sim_pid=
}
trap stop_sim EXIT

# start_sim BUILD RUNDIR OPTIONS...: sets $port.
start_sim() {
  local build=$1 run=$2
  shift 2
  rm -f "$run/sim.out" "$run/fifo"
  local quiet=(--xcode-interval-ms 0)
  [[ " $* " == *" --xcode-interval-ms "* ]] && quiet=()
  # LINK: a symbolic link that goes with an unplugged line, so that the path
  # asked again is not some other program's new pseudo-terminal.
  set -- "${@/#LINK/$run/line}"
  "$build/sim/zk3sim" "${quiet[@]}" --control "$run/fifo" "$@" >"$run/sim.out" 2>"$run/sim.err" &
  sim_pid=$!
  for _ in $(seq 200); do
    [ -s "$run/sim.out" ] && break
    sleep 0.02
  done
  port=$(head -n 1 "$run/sim.out")
  [ -L "$run/line" ] && port=$run/line
  [ -p "$run/fifo" ] && printf 'wind 12\ndirection 3\nrain 0\nsun N 40\nsun O 50\nsun S 60\nsun W 70\n' >"$run/fifo"
  sleep 0.1
}

normalise() {
  sed -E -e "s#$out/(old|new)/[a-z0-9_-]+/#CASE/#g" -e "s#$out/run/(old|new)/[a-z0-9_-]+/#RUN/#g" -e "s#($old|$new)/#BUILD/#g" \
    -e 's#/dev/pts/[0-9]+#/dev/pts/N#g' \
    -e 's#[0-9]{4}-[0-9]{2}-[0-9]{2}[T_ ][0-9]{2}[:-][0-9]{2}[:-][0-9]{2}(\.[0-9]+)?(Z|[+-][0-9]{2}:?[0-9]{2})?#DATETIME#g' \
    -e 's#[0-9]{1,2}:[0-9]{2}:[0-9]{2}(\.[0-9]{1,3})?#TIME#g' \
    -e 's#[0-9]{4}-[0-9]{2}-[0-9]{2}#DATE#g' \
    -e 's#[0-9]{1,2}[./][0-9]{1,2}[./][0-9]{2,4}#DATE#g' \
    -e 's#[0-9.]+[~+]git[0-9]+\.[0-9]+\.[0-9a-f]+#VERSION#g'
}

# snapshot DIR: every file below DIR, name and normalised text, one block a file.
snapshot() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort) | while read -r f; do
    local p=$1/$f
    printf '== %s\n' "$f" | normalise
    if [ -L "$p" ]; then
      printf 'link -> %s\n' "$(readlink "$p")" | normalise
    elif [ -d "$p" ]; then
      echo dir
    elif [[ $f == *.pdf ]]; then
      pdftotext -layout "$p" - 2>&1 | normalise
    elif [[ $f == *.png ]]; then
      sha256sum <"$p"
    else
      normalise <"$p" | od -An -c | tr -s ' '
    fi
  done
}

# run_case BUILD SIDE NAME SIM STDIN ARGS
run_case() {
  local build=$1 side=$2 name=$3 sim=$4 stdin=$5 args=$6
  local run=$out/run/$side/$name dir=$out/$side/$name
  rm -rf "$run" "$dir"
  mkdir -p "$run" "$dir/home"
  cp -a "$fixtures/." "$dir/"
  port=/dev/null/none
  if [ "$sim" != none ]; then
    # shellcheck disable=SC2086
    start_sim "$build" "$run" $sim
  fi
  local in=/dev/null
  [ "$stdin" != - ] && in=$fixtures/$stdin
  (
    cd "$dir" && HOME=$dir/home XDG_CONFIG_HOME= ZK3_PORTS=$port PORT=$port \
      eval "timeout 20 \"$build/ctl/zk3ctl\" $args" <"$in" >"$run/stdout" 2>"$run/stderr"
    echo $? >"$run/rc"
  )
  stop_sim
  {
    echo "-- exit $(cat "$run/rc")"
    echo "-- stdout"
    normalise <"$run/stdout"
    echo "-- stderr"
    normalise <"$run/stderr"
    echo "-- files"
    snapshot "$dir"
  } >"$run/face"
}

make_fixtures() {
  rm -rf "$fixtures"
  mkdir -p "$fixtures" "$out/run/fix"
  start_sim "$old" "$out/run/fix"
  (cd "$fixtures" && "$old/ctl/zk3ctl" --port "$port" read-konfig anlage.txt >/dev/null)
  stop_sim
  [ -s "$fixtures/anlage.txt" ] || { echo "compare_faces.sh: no configuration from zk3sim" >&2; exit 2; }
  python3 - "$fixtures" <<'EOF'
import os, sys
d = sys.argv[1]
def put(name, data):
    open(os.path.join(d, name), "wb").write(data)
f = open(os.path.join(d, "anlage.txt"), "rb").read().strip().split(b";")
def fields(changes):
    g = list(f)
    for i, v in changes.items():
        g[i] = v
    return b";".join(g) + b"\r\n"
put("geaendert.txt", fields({41: b"99"}))
put("zu_hoch.txt", fields({41: b"300"}))
put("keine_sensoren.txt", fields({i: b"0" for i in range(96)}))
put("kurz.txt", b";".join(f[:40]) + b"\r\n")
put("buchstaben.txt", fields({5: b"abc"}))
put("leer.txt", b"")
put("gross.txt", b"1;" * 600000)
put("batch.txt", b"# a band\nversion\n\nerror-memory\nstatus\nread-konfig zurueck.txt\n"
    b"compare anlage.txt\nsend-konfig anlage.txt --verify\ncompare geaendert.txt\nversion\n")
put("batch_bad.txt", b"version\nflash\nstatus\n")
put("batch_empty.txt", b"# nothing\n\n")
put("batch_notcarried.txt", b"send-konfig keine_sensoren.txt\nversion\n")
put("commands.txt", b"version\nstatus\ncompare anlage.txt\n")
put("enter7.txt", b"\n" * 7)
put("fremd.csv", b"a;b;c\r\n1;2;3\r\n")
put("ungeendet.csv", b"")
EOF
  mkdir -p "$fixtures/ordner.txt"
  # A past run of each test, for analyze and --append.
  start_sim "$old" "$out/run/fix"
  (cd "$fixtures" &&
    "$old/ctl/zk3ctl" --port "$port" sensor-test --csv dauer.csv --interval 1 --duration 4s >/dev/null 2>&1 &&
    "$old/ctl/zk3ctl" --port "$port" reception-test --csv empfang.csv --duration 3s >/dev/null 2>&1)
  stop_sim
  head -c -1 "$fixtures/dauer.csv" >"$fixtures/dauer_cut.csv"
  {
    head -n 2 "$fixtures/dauer.csv"
    printf 'Nord;x;1;2\r\n;;;;;;;;;;;;;;;;;;;;\r\n'
    tail -n +3 "$fixtures/dauer.csv"
  } >"$fixtures/dauer_bad.csv"
  python3 "$(dirname "$0")/make_week_csv.py" /dev/stdout 2>/dev/null | head -n 4000 >"$fixtures/woche.csv"
}

# name | zk3sim options (none: no simulator) | standard input (-: none) | zk3ctl words
cases() {
  cat <<'EOF'
help||-|--help
version_opt||-|--version
no_command||-|
unknown_command||-|flash
unknown_option||-|--port $PORT --flash version
timeout_low||-|--port $PORT --timeout 10 version
timeout_high||-|--port $PORT --timeout 70000 version
timeout_word||-|--port $PORT --timeout abc version
retries_high||-|--port $PORT --retries 101 version
read_no_file||-|--port $PORT read-konfig
stray_arg||-|--port $PORT version extra
ports|none|-|ports
ports_json|none|-|--json ports
ports_sim||-|ports
ports_sim_json||-|--json ports
no_controller|none|-|version
no_controller_json|none|-|--json version
bad_port|none|-|--port /dev/null/nothing version
version||-|--port $PORT version
version_json||-|--port $PORT --json version
version_search||-|version
version_text|--version-text ZK3_V2.00|-|--port $PORT version
version_foreign|--version-text XY1|-|--port $PORT version
error_memory|--error-code 2|-|--port $PORT error-memory
error_memory_json|--error-code 2|-|--port $PORT --json error-memory
error_memory_unknown|--error-code 200|-|--port $PORT error-memory
status||-|--port $PORT status
status_json||-|--port $PORT --json status
read||-|--port $PORT read-konfig neu.txt
read_json||-|--port $PORT --json read-konfig neu.txt
read_exists||-|--port $PORT read-konfig anlage.txt
read_exists_json||-|--port $PORT --json read-konfig anlage.txt
read_force||-|--port $PORT read-konfig geaendert.txt --force
read_dir||-|--port $PORT read-konfig ordner.txt
read_missing_dir||-|--port $PORT read-konfig fehlt/neu.txt
read_trace||-|--port $PORT --trace spur.log read-konfig neu.txt
read_trace_same||-|--port $PORT --trace neu.txt read-konfig neu.txt
read_history||-|--port $PORT --history verlauf read-konfig neu.txt
send||-|--port $PORT send-konfig anlage.txt
send_verify||-|--port $PORT send-konfig anlage.txt --verify
send_verify_json||-|--port $PORT --json send-konfig anlage.txt --verify
send_changed_verify||-|--port $PORT send-konfig geaendert.txt --verify
send_missing||-|--port $PORT send-konfig fehlt.txt
send_missing_json||-|--port $PORT --json send-konfig fehlt.txt
send_empty||-|--port $PORT send-konfig leer.txt
send_short||-|--port $PORT send-konfig kurz.txt
send_letters||-|--port $PORT send-konfig buchstaben.txt
send_too_high||-|--port $PORT send-konfig zu_hoch.txt
send_too_high_json||-|--port $PORT --json send-konfig zu_hoch.txt
send_no_sensor||-|--port $PORT send-konfig keine_sensoren.txt
send_big||-|--port $PORT send-konfig gross.txt
send_dir||-|--port $PORT send-konfig ordner.txt
send_fifo_dev||-|--port $PORT send-konfig /dev/null
send_history||-|--port $PORT --history verlauf send-konfig anlage.txt --verify
compare_same||-|--port $PORT compare anlage.txt
compare_diff||-|--port $PORT compare geaendert.txt
compare_diff_json||-|--port $PORT --json compare geaendert.txt
compare_missing||-|--port $PORT compare fehlt.txt
silent_version|--silent|-|--port $PORT version
silent_version_t|--silent|-|--port $PORT --timeout 200 version
silent_version_tr|--silent|-|--port $PORT --timeout 100 --retries 2 version
silent_version_tr_json|--silent|-|--port $PORT --json --timeout 100 --retries 2 version
silent_search_tr|--silent|-|--timeout 100 --retries 1 version
silent_status_t|--silent|-|--port $PORT --timeout 150 status
silent_read_t|--silent|-|--port $PORT --timeout 300 read-konfig neu.txt
silent_send_t|--silent|-|--port $PORT --timeout 300 send-konfig anlage.txt --verify
silent_compare_t|--silent|-|--port $PORT --timeout 300 --retries 1 compare anlage.txt
silent_error_memory_t|--silent|-|--port $PORT --timeout 100 error-memory
corrupt_version_t|--corrupt 1 --seed 3|-|--port $PORT --timeout 200 version
corrupt_status_t|--corrupt 1 --seed 3|-|--port $PORT --timeout 200 --retries 1 status
corrupt_read|--corrupt 0.5 --seed 17|-|--port $PORT read-konfig neu.txt
corrupt_read_t|--corrupt 0.5 --seed 17|-|--port $PORT --timeout 300 read-konfig neu.txt
corrupt_read_tr|--corrupt 0.5 --seed 17|-|--port $PORT --timeout 300 --retries 1 read-konfig neu.txt
corrupt_read_tr_json|--corrupt 0.5 --seed 17|-|--port $PORT --json --timeout 300 --retries 1 read-konfig neu.txt
corrupt_compare|--corrupt 0.5 --seed 12|-|--port $PORT compare anlage.txt
corrupt_compare_t|--corrupt 0.5 --seed 12|-|--port $PORT --timeout 300 compare anlage.txt
corrupt_compare_t_json|--corrupt 0.5 --seed 12|-|--port $PORT --json --timeout 300 compare anlage.txt
corrupt_send_verify|--corrupt 0.5 --seed 17|-|--port $PORT send-konfig anlage.txt --verify
corrupt_send_verify_t|--corrupt 0.5 --seed 17|-|--port $PORT --timeout 300 send-konfig anlage.txt --verify
corrupt_send_verify_t_json|--corrupt 0.5 --seed 17|-|--port $PORT --json --timeout 300 send-konfig anlage.txt --verify
corrupt_send_verify_tr|--corrupt 0.5 --seed 17|-|--port $PORT --timeout 300 --retries 2 send-konfig anlage.txt --verify
corrupt_batch_t|--corrupt 0.5 --seed 17|-|--port $PORT --timeout 300 batch commands.txt
corrupt_monitor|--corrupt 0.5 --seed 17|-|--port $PORT monitor --duration 2s
late_version|--delay-ms 1500|-|--port $PORT version
late_version_t|--delay-ms 300|-|--port $PORT --timeout 1000 version
late_status|--delay-ms 1200|-|--port $PORT status
late_read|--delay-ms 1200|-|--port $PORT read-konfig neu.txt
late_compare_t|--delay-ms 700|-|--port $PORT --timeout 500 compare anlage.txt
split_noise_read|--split --noise --seed 5|-|--port $PORT read-konfig neu.txt
batch||-|--port $PORT batch batch.txt
batch_json||-|--port $PORT --json batch batch.txt
batch_stdin||commands.txt|--port $PORT batch -
batch_stdin_json||commands.txt|--port $PORT --json batch -
batch_bad||-|--port $PORT batch batch_bad.txt
batch_bad_json||-|--port $PORT --json batch batch_bad.txt
batch_empty||-|--port $PORT batch batch_empty.txt
batch_missing||-|--port $PORT batch fehlt.txt
batch_notcarried||-|--port $PORT batch batch_notcarried.txt
batch_silent|--silent|-|--port $PORT --timeout 100 batch commands.txt
batch_silent_json|--silent|-|--port $PORT --json --timeout 100 batch commands.txt
sensor_test||-|--port $PORT sensor-test --csv neu.csv --interval 1 --duration 2s
sensor_test_json||-|--port $PORT --json sensor-test --csv neu.csv --interval 1 --duration 2s
sensor_test_exists||-|--port $PORT sensor-test --csv dauer.csv --interval 1 --duration 2s
sensor_test_append||-|--port $PORT sensor-test --csv dauer.csv --append --interval 1 --duration 2s
sensor_test_append_cut||-|--port $PORT sensor-test --csv dauer_cut.csv --append --interval 1 --duration 2s
sensor_test_append_foreign||-|--port $PORT sensor-test --csv fremd.csv --append --interval 1 --duration 2s
sensor_test_append_force||-|--port $PORT sensor-test --csv fremd.csv --append --force --interval 1 --duration 2s
sensor_test_bad_interval||-|--port $PORT sensor-test --csv neu.csv --interval 0
sensor_test_no_csv||-|--port $PORT sensor-test --interval 1 --duration 2s
sensor_test_bad_duration||-|--port $PORT sensor-test --csv neu.csv --duration 5x
sensor_test_silent|--silent|-|--port $PORT --timeout 200 sensor-test --csv neu.csv --interval 1 --duration 3s
sensor_test_trace_same||-|--port $PORT --trace neu.csv sensor-test --csv neu.csv --duration 2s
reception_test||-|--port $PORT reception-test --csv neu.csv --duration 2s
reception_test_json||-|--port $PORT --json reception-test --csv neu.csv --duration 2s
reception_test_exists||-|--port $PORT reception-test --csv empfang.csv --duration 2s
reception_test_append||-|--port $PORT reception-test --csv empfang.csv --append --duration 2s
reception_test_force||-|--port $PORT reception-test --csv empfang.csv --force --duration 2s
monitor||-|--port $PORT monitor --duration 2s
xcodes_reception|--xcode-interval-ms 300 --seed 4|-|--port $PORT reception-test --csv neu.csv --duration 2s
xcodes_reception_json|--xcode-interval-ms 300 --seed 4|-|--port $PORT --json reception-test --csv neu.csv --duration 2s
xcodes_monitor|--xcode-interval-ms 300 --seed 4|-|--port $PORT monitor --duration 2s
xcodes_monitor_json|--xcode-interval-ms 300 --seed 4|-|--port $PORT --json monitor --duration 2s
xcodes_sensor_test|--xcode-interval-ms 300 --seed 4|-|--port $PORT sensor-test --csv neu.csv --interval 1 --duration 2s
xcodes_status|--xcode-interval-ms 100 --seed 4|-|--port $PORT status
unplug_sensor_test|--unplug-after-ms 1500 --link LINK|-|--port $PORT sensor-test --csv neu.csv --interval 1 --duration 3s
unplug_sensor_test_json|--unplug-after-ms 1500 --link LINK|-|--port $PORT --json sensor-test --csv neu.csv --interval 1 --duration 3s
unplug_read|--unplug-after-ms 300 --link LINK|-|--port $PORT --timeout 1000 read-konfig neu.txt
monitor_json||-|--port $PORT --json monitor --duration 2s
monitor_trace||-|--port $PORT --trace spur.log monitor --duration 2s
analyze_sensor|none|-|analyze dauer.csv
analyze_sensor_json|none|-|--json analyze dauer.csv
analyze_reception|none|-|analyze empfang.csv
analyze_reception_json|none|-|--json analyze empfang.csv
analyze_bad|none|-|analyze dauer_bad.csv
analyze_bad_json|none|-|--json analyze dauer_bad.csv
analyze_cut|none|-|analyze dauer_cut.csv
analyze_week|none|-|analyze woche.csv
analyze_week_json|none|-|--json analyze woche.csv
analyze_foreign|none|-|analyze fremd.csv
analyze_empty|none|-|analyze leer.txt
analyze_missing|none|-|analyze fehlt.csv
analyze_none|none|-|analyze
history_empty|none|-|history
history_empty_json|none|-|--json history
history_dir_missing|none|-|--history fehlt history
history_after||-|--port $PORT --history verlauf batch batch.txt && "$ZK3CTL" --history verlauf history && "$ZK3CTL" --json --history verlauf history
sensor_check_skip||enter7.txt|--port $PORT sensor-check
sensor_check_skip_json||enter7.txt|--port $PORT --json sensor-check
sensor_check_eof||-|--port $PORT sensor-check
report||enter7.txt|--port $PORT report --out bericht.pdf --technician Max --site Halle --note "Alles gut"
report_exists||-|--port $PORT report --out anlage.txt
report_no_out||-|--port $PORT report
report_silent|--silent|-|--port $PORT --timeout 100 report --out bericht.pdf
EOF
}

if [ "${FIXTURES:-make}" = make ] || [ ! -d "$fixtures" ]; then make_fixtures; fi
pattern=${CASES:-.}
same=0
differ=0
while IFS='|' read -r name sim stdin args; do
  [[ $name =~ $pattern ]] || continue
  export ZK3CTL=$old/ctl/zk3ctl
  run_case "$old" old "$name" "$sim" "$stdin" "$args"
  export ZK3CTL=$new/ctl/zk3ctl
  run_case "$new" new "$name" "$sim" "$stdin" "$args"
  if cmp -s "$out/run/old/$name/face" "$out/run/new/$name/face"; then
    same=$((same + 1))
    echo "same  $name"
  else
    differ=$((differ + 1))
    echo "DIFF  $name"
    diff "$out/run/old/$name/face" "$out/run/new/$name/face" | head -n 40
  fi
done < <(cases)
echo "$same same, $differ different (faces in $out/run/{old,new}/CASE/face)"
[ "$differ" = 0 ]

#!/usr/bin/env bash
# Tests the Windows build of tools/windows/build.sh under Wine:
#  1. the test programs that need no pseudo-terminal (the laptop test once per look);
#  2. the files written by the Windows and the Linux build from the same inputs, byte for byte;
#  3. zk3konfig.exe --version from the portable ZIP;
#  4. the installer: silent install, the installed program starts, silent uninstall;
#  5. the program against zk3sim on COM1 under Xvfb at 1366x768 (picture: docs/windows.png,
#     read back by OCR), zk3ctl.exe through ser2net on the host over
#     socket://127.0.0.1:PORT, and without any controller.
# Exits non-zero on the first failure. ZK3_WIN_CACHE as for build.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cache="${ZK3_WIN_CACHE:-$HOME/.cache/zk3konfig-windows}"
out="$root/build-windows"
linux="$root/build"
work="$out/wine-test"
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko download prompts

log() { printf '%s %s\n' "$(date +%H:%M:%S)" "$*"; }
fail() { log "FAILED: $*"; exit 1; }

# Wine gives the machine's serial ports COM numbers, and the search probes
# every COM port: in a mount namespace of its own, /dev/null stands in for
# each of them, so no test ever reaches a real port (which may be a console).
hide_serial_ports() {
  local d
  for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM*; do
    [ -e "$d" ] && mount --bind /dev/null "$d"
  done
  return 0
}
# COM1 is the given device; Wine reads its ports when its server starts.
set_com1() {
  wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$1" /f > /dev/null
  wineserver -k 2> /dev/null || true
  wineserver -w
}
version=$(head -n 1 "$out/version/version.txt" 2>/dev/null || true)
[ -n "$version" ] || fail "no Windows build in $out (tools/windows/build.sh)"
qt_prefix=$(echo "$cache"/qt-*)
portable="$out/zip-check/zk3konfig-$version-win64"
mingw_dll_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")

if [ -z "${ZK3_PORTS_HIDDEN:-}" ]; then
  exec unshare --mount --propagation private env ZK3_PORTS_HIDDEN=1 "$0" "$@" ||
    fail "needs a mount namespace of its own (unshare, as root)"
fi

rm -rf "$work" && mkdir -p "$work/bin"
# Windows as the technicians have it: German. Wine takes its locale from LC_ALL; a
# wrapper first on the path gives it to every wine started here.
real_wine=$(command -v wine)
printf '#!/bin/sh\nLC_ALL=de_DE.UTF-8 exec %s "$@"\n' "$real_wine" > "$work/bin/wine"
chmod +x "$work/bin/wine"
export PATH="$work/bin:$PATH"
log "making a Wine prefix in $WINEPREFIX"
hide_serial_ports
wineboot -i > "$work/wineboot.log" 2>&1
wineserver -w
# Wine has neither Tahoma (its dialog font) nor Courier New (Qt's fixed font) and would
# take the first family installed, whose metrics depend on the machine: DejaVu in their
# place, so the windows and the tests look the same on every machine. The program on
# Windows keeps the system's fonts.
fonts='HKCU\Software\Wine\Fonts\Replacements'
wine reg add "$fonts" /v Tahoma /t REG_SZ /d 'DejaVu Sans' /f > /dev/null
wine reg add "$fonts" /v 'Courier New' /t REG_SZ /d 'DejaVu Sans Mono' /f > /dev/null
# A program that crashes ends there, with its status, instead of waiting in Wine's debugger.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
wine reg add "$aedebug" /v Debugger /t REG_SZ /d "" /f > /dev/null
wine reg add "$aedebug" /v Auto /t REG_SZ /d 0 /f > /dev/null

set_com1 /nonexistent/zk3-no-port

winpath() { winepath -w "$1" 2>/dev/null; }

# 1. The test programs, with the cached Qt and the MinGW runtime on the path, on Wine's
# own windows platform on an X screen of the size the Linux runs give them
# (tests/support/screen_<name>.json). Wine passes no QT_* variable to a program
# (WINEQT_* arrives as QT_*); the cached Qt finds its plugins by its own prefix, and
# a qt.conf beside the programs adds Debian's Qt translations.
log "test programs"
test_path="$(winpath "$qt_prefix/bin");$(winpath "$mingw_dll_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
printf '[Paths]\nPrefix = %s\nTranslations = %s\n' "$(winpath "$qt_prefix" | tr '\\' /)" \
  "$(winpath /usr/share/qt6/translations | tr '\\' /)" > "$out/qt.conf"
[ -s "$out/test_programs.txt" ] || fail "no list of test programs in $out"
# The laptop test leaves a picture of each page at each look here.
mkdir -p "$work/pictures"
export ZK3_LAPTOP_PICTURES
ZK3_LAPTOP_PICTURES=$(winpath "$work/pictures")
failed=0
# test_programs.txt: a program and its screen on each line, and for a program run
# once per look its scale, font dpi and style (Qt's QT_SCALE_FACTOR, QT_FONT_DPI and
# QT_STYLE_OVERRIDE, given to it as WINEQT_*). Each run leaves its own log.
log_name() { echo "$1${2:+-$2-$3-$4}"; }
run_tests_on_screen() {  # screen, then "program scale dpi style" entries
  local json="$root/tests/support/screen_$1.json" width height
  shift
  width=$(sed -n 's/.*"width": *\([0-9]*\).*/\1/p' "$json")
  height=$(sed -n 's/.*"height": *\([0-9]*\).*/\1/p' "$json")
  wineserver -k 2> /dev/null || true
  wineserver -w
  WINEPATH="$test_path" xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
    work=$1 out=$2; shift 2
    for entry; do
      read -r name scale dpi style <<< "$entry"
      log=$name${scale:+-$scale-$dpi-$style}
      if [ -n "$scale" ]; then
        look=(env WINEQT_SCALE_FACTOR="$scale" WINEQT_FONT_DPI="$dpi" WINEQT_STYLE_OVERRIDE="$style")
      else
        look=()
      fi
      timeout 600 "${look[@]}" wine "$out/$name.exe" --gtest_brief=1 > "$work/$log.log" 2>&1
    done
    wineserver -k' run-tests "$work" "$out" "$@" < /dev/null || true
}
while read -r screen; do
  entries=()
  while read -r entry; do entries+=("$entry"); done < <(awk -v s="$screen" '$2 == s { $2 = ""; print }' "$out/test_programs.txt")
  run_tests_on_screen "$screen" "${entries[@]}"
done < <(awk 'NF { print $2 }' "$out/test_programs.txt" | sort -u)
while read -r name _ scale dpi style; do
  [ -n "$name" ] || continue
  log=$(log_name "$name" "$scale" "$dpi" "$style")
  tr -d '\r' < "$work/$log.log" > "$work/$log.txt"
  if grep -q '^\[  PASSED  \]' "$work/$log.txt" && ! grep -q '^\[  FAILED  \]' "$work/$log.txt"; then
    log "  $log: $(grep -E '^\[  PASSED  \]' "$work/$log.txt")$(grep -E '^\[  SKIPPED \] [0-9]' "$work/$log.txt" | sed 's/^/, /')"
  else
    failed=1
    log "  $log failed:"
    grep -E '^\[  FAILED  \]|Failure|rror|Which is|trace|look' "$work/$log.txt" | head -30
  fi
done < "$out/test_programs.txt"
# The configuration page at 125 % in the Windows style, as the laptop test left it.
if [ -f "$work/pictures/page2_125_96_windowsvista.png" ]; then
  cp "$work/pictures/page2_125_96_windowsvista.png" "$root/docs/windows_125.png"
  log "  the configuration page at 125 %, Windows style: docs/windows_125.png"
fi
[ $failed -eq 0 ] || fail "test programs"

# 2. The same files from both builds.
log "files written by the Windows and the Linux build"
[ -x "$linux/tests/diag/zk3_file_samples" ] || cmake --build "$linux" --target zk3_file_samples
mkdir -p "$work/files-linux" "$work/files-windows"
"$linux/tests/diag/zk3_file_samples" "$work/files-linux"
WINEPATH="$test_path" wine "$out/zk3_file_samples.exe" "$(winpath "$work/files-windows")"
for f in konfig.txt sensor.csv empfang.csv trace.txt; do
  cmp "$work/files-linux/$f" "$work/files-windows/$f" || fail "$f differs"
  log "  $f: the same $(stat -c %s "$work/files-linux/$f") bytes"
done

# 3. The portable program on its own.
log "zk3konfig.exe --version from the ZIP"
wine "$portable/zk3konfig.exe" --version | tr -d '\r' | tee "$work/version.txt"
grep -qx "zk3konfig $version" "$work/version.txt" || fail "--version"

# 4. Installer.
log "silent install"
wine "$out/zk3konfig-$version-win64.exe" /S
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/ZK3 Konfig"
[ -f "$installed/zk3konfig.exe" ] || fail "not installed in $installed"
[ -f "$installed/platforms/qwindows.dll" ] || fail "no platform plugin installed"
link=$(find "$WINEPREFIX/drive_c" -name 'ZK3 Konfig.lnk' | head -n 1)
[ -n "$link" ] || fail "no Start menu entry"
log "  installed; Start menu: ${link#"$WINEPREFIX/drive_c/"}"
wine "$installed/zk3konfig.exe" --version | tr -d '\r' | grep -qx "zk3konfig $version" ||
  fail "the installed program does not start"
log "  the installed program starts"
# The version resource's texts (UTF-16) say what --version says.
strings -el "$installed/zk3konfig.exe" | grep -x "$version" > /dev/null || fail "the version resource is not $version"
log "  its version resource: $version"

# 5. Against the simulator on COM1, then with no controller at all: the installed
# program in a window on Xvfb, the window's flows (app_com_tests), zk3ctl.exe.
sim_pid=
stop_sim() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null; sim_pid=; }
trap stop_sim EXIT
for target in zk3sim zk3ctl; do
  [ -x "$linux/$( [ $target = zk3sim ] && echo sim || echo ctl )/$target" ] || cmake --build "$linux" --target $target
done
start_sim() {  # log
  coproc SIM { exec "$linux/sim/zk3sim" 2> "$1"; }
  sim_pid=$SIM_PID
  read -r pty <&"${SIM[0]}"
}
# Runs a command in one Wine session on an X screen (Wine's desktop takes the display
# of the session that starts it).
on_screen() {
  wineserver -k 2> /dev/null || true
  wineserver -w
  xvfb-run -a -s "-screen 0 1366x768x24" bash -c '"$@"; status=$?; wineserver -k; exit $status' \
    on-screen "$@" < /dev/null
}
run_window() {  # picture, log
  on_screen timeout 120 wine "$installed/zk3konfig.exe" --snapshot "$(winpath "$1")" > "$2" 2>&1
}
log "against zk3sim on COM1"
start_sim "$work/zk3sim.log"
set_com1 "$pty"
log "  COM1 is $pty; Wine's serial calls alone:"
x86_64-w64-mingw32-gcc-posix -O1 -o "$work/com_probe.exe" "$root/tools/windows/com_probe.c"
wine "$work/com_probe.exe" | tr -d '\r' | sed 's/^/    /' || log "  Wine's serial emulation did not get the answer"
status=0
run_window "$work/windows.png" "$work/window-sim.log" || status=$?
tr -d '\r' < "$work/window-sim.log" | tee "$work/window-sim.txt" | tail -n 5
if grep -q "Connected" "$work/window-sim.txt" && [ $status -eq 0 ]; then
  cp "$work/windows.png" "$root/docs/windows.png"
  log "  connected; picture in docs/windows.png"
  # The picture read back: the version text in its edit, and a button's label to show
  # that the reading itself works. Tesseract reads the window's 8 pt text only enlarged
  # (ImageMagick's own name: a convert elsewhere on the path may be another program).
  convert-im6.q16 "$work/windows.png" -filter Lanczos -resize 300% "$work/windows-large.png" ||
    fail "could not enlarge the picture for OCR (imagemagick)"
  tesseract "$work/windows-large.png" "$work/windows-ocr" > /dev/null 2>&1 ||
    fail "tesseract could not read the picture"
  grep -q "Beenden" "$work/windows-ocr.txt" || fail "OCR finds no button label (\"Beenden\") in the picture"
  grep -q "V1\.07" "$work/windows-ocr.txt" || fail "the picture shows no version text \"V1.07\" in its edit"
  log "  read back: \"V1.07\" in the edit, \"Beenden\" on its button"
else
  log "  not connected (status $status); the simulator's log:"
  tail -n 20 "$work/zk3sim.log"
  fail "no connection to zk3sim under Wine"
fi

log "the window's flows on COM1 (app_com_tests)"
status=0
WINEPATH="$test_path" ZK3_TEST_PORT=COM1 on_screen timeout 300 wine "$out/app_com_tests.exe" \
  --gtest_brief=1 > "$work/app_com_tests.log" 2>&1 || status=$?
tr -d '\r' < "$work/app_com_tests.log" > "$work/app_com_tests.txt"
grep -E '^\[  (PASSED|FAILED) ' "$work/app_com_tests.txt" | sed 's/^/  /'
[ $status -eq 0 ] || { grep -A5 Failure "$work/app_com_tests.txt" | head -40; fail "app_com_tests"; }

# zk3ctl.exe from the ZIP, as a bench runs it, and zk3ctl on Linux against a fresh
# simulator: the same exit statuses and the same files.
log "zk3ctl.exe on COM1"
ctl_commands() {  # program, port, folder; prints "command status" lines
  local program=$1 port=$2 dir=$3 status
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  run() { local name=$1; shift; status=0; $program --port "$port" "$@" > "$dir/$name.out" 2> "$dir/$name.err" ||
            status=$?; echo "$name $status"; }
  run version version
  run status --json status
  run read-konfig read-konfig "$4/konfig.txt"
  run send-konfig send-konfig "$4/konfig.txt" --verify
  run sensor-test sensor-test --csv "$4/sensor.csv" --interval 1 --duration 20s
}
stop_sim; start_sim "$work/zk3sim-ctl.log"; set_com1 "$pty"
ctl_commands "wine $portable/zk3ctl.exe" COM1 "$work/ctl-windows" "$(winpath "$work/ctl-windows")" \
  > "$work/ctl-windows.status"
stop_sim; start_sim "$work/zk3sim-ctl-linux.log"
ctl_commands "$linux/ctl/zk3ctl" "$pty" "$work/ctl-linux" "$work/ctl-linux" > "$work/ctl-linux.status"
stop_sim
set_com1 /nonexistent/zk3-no-port
sed 's/^/  exit status: /' "$work/ctl-windows.status"
for side in windows linux; do
  [ "$(awk '{ print $2 }' "$work/ctl-$side.status" | sort -u)" = 0 ] || {
    cat "$work/ctl-$side.status"; head -n 5 "$work/ctl-$side"/*.out "$work/ctl-$side"/*.err
    tail -n 12 "$work"/zk3sim-ctl*.log; fail "zk3ctl exit statuses ($side)"; }
done
tr -d '\r' < "$work/ctl-windows/version.out" | grep -qx 'ZK3 V1.07' || fail "zk3ctl.exe version"
tr -d '\r' < "$work/ctl-windows/status.out" | python3 -c 'import json, sys; json.loads(sys.stdin.readline())' ||
  fail "zk3ctl.exe status --json is no JSON"
cmp "$work/ctl-windows/konfig.txt" "$work/ctl-linux/konfig.txt" || fail "the configuration files differ"
log "  konfig.txt: the same $(stat -c %s "$work/ctl-linux/konfig.txt") bytes"
# The readings and the clock differ between two runs; the file's form does not.
csv_form() { head -n 1 "$1"; tail -n +2 "$1" | awk -F';' '{ print NF, substr($0, length($0)) == "\r" }' | sort | uniq -c; }
rows() { tail -n +2 "$1" | wc -l; }
[ "$(csv_form "$work/ctl-windows/sensor.csv" | head -n 1)" = "$(csv_form "$work/ctl-linux/sensor.csv" | head -n 1)" ] ||
  fail "the sensor CSV headers differ"
[ "$(tail -n +2 "$work/ctl-windows/sensor.csv" | awk -F';' 'NF != 21 || !/\r$/' | wc -l)" = 0 ] ||
  fail "a sensor CSV row of zk3ctl.exe is not 21 fields ending in CR LF"
log "  sensor.csv: the same header, $(rows "$work/ctl-windows/sensor.csv") rows of 21 fields (Linux: $(rows "$work/ctl-linux/sensor.csv"))"

# zk3ctl.exe through a serial device server on the Linux host: ser2net's raw TCP
# port onto zk3sim, reached from Wine over the loopback.
log "zk3ctl.exe over socket:// (ser2net on the host)"
command -v ser2net > /dev/null || fail "ser2net is missing (tools/windows/build.sh installs it)"
read -r net_port < <(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
coproc NETSIM { exec "$linux/sim/zk3sim" --xcode-interval-ms 0 --link "$work/zk3-net" 2> "$work/zk3sim-net.log"; }
sim_pid=$NETSIM_PID
read -r _ <&"${NETSIM[0]}"
printf '%%YAML 1.1\n---\nconnection: &raw\n    accepter: tcp,127.0.0.1,%s\n    connector: serialdev,%s,38400n81,local\n' \
  "$net_port" "$work/zk3-net" > "$work/ser2net.yaml"
ser2net -n -d -c "$work/ser2net.yaml" > "$work/ser2net.log" 2>&1 &
ser2net_pid=$!
stop_ser2net() { kill "$ser2net_pid" 2>/dev/null && { wait "$ser2net_pid" 2>/dev/null || true; }; ser2net_pid=; }
trap 'stop_sim; [ -z "${ser2net_pid:-}" ] || stop_ser2net' EXIT
for _ in $(seq 100); do
  grep -qi "$(printf '0100007F:%04X' "$net_port") 00000000:0000 0A" /proc/net/tcp && break
  sleep 0.05
done
net_url="socket://127.0.0.1:$net_port"
ctl_net() { local status=0; wine "$portable/zk3ctl.exe" --port "$net_url" "$@" || status=$?; return $status; }
ctl_net version | tr -d '\r' > "$work/net-version.txt" || fail "zk3ctl.exe version over $net_url"
grep -qx 'ZK3 V1.07' "$work/net-version.txt" || fail "zk3ctl.exe version over $net_url: $(cat "$work/net-version.txt")"
log "  version over $net_url: $(cat "$work/net-version.txt")"
# The configuration holds 0xFF bytes; sent with its check and read back the same.
cp "$work/ctl-linux/konfig.txt" "$work/net-konfig.txt"
ctl_net send-konfig "$(winpath "$work/net-konfig.txt")" --verify | tr -d '\r' > "$work/net-send.txt" ||
  fail "zk3ctl.exe send-konfig --verify over $net_url: $(cat "$work/net-send.txt")"
grep -qx 'Konfiguration im ZK3 geprüft: identisch.' "$work/net-send.txt" || fail "send-konfig --verify over $net_url"
ctl_net read-konfig "$(winpath "$work/net-back.txt")" > /dev/null || fail "zk3ctl.exe read-konfig over $net_url"
cmp "$work/net-konfig.txt" "$work/net-back.txt" || fail "the configuration read over $net_url differs"
log "  send-konfig --verify and read-konfig over $net_url: the same $(stat -c %s "$work/net-back.txt") bytes"
stop_ser2net
status=0
ctl_net version > "$work/net-gone.txt" 2>&1 || status=$?
[ $status -eq 3 ] || fail "zk3ctl.exe against a stopped server: status $status, not 3"
tr -d '\r' < "$work/net-gone.txt" | grep -q "^zk3ctl: no_port: $net_url: " ||
  fail "zk3ctl.exe against a stopped server: $(cat "$work/net-gone.txt")"
log "  with the server stopped: status 3, $(tr -d '\r' < "$work/net-gone.txt" | head -n 1)"
stop_sim

wine reg query 'HKCU\Software\ZK3\zk3konfig' /s > "$work/settings.txt" 2>&1 ||
  fail "no settings in the registry"
log "  settings in the registry: $(grep -c REG_ "$work/settings.txt") values under HKCU\Software\ZK3\zk3konfig"

log "with no controller on any port"
# The installed program as a user starts it: the search ends with its box; closing the
# box and then the window ends the program with status 0.
x86_64-w64-mingw32-gcc-posix -O1 -o "$work/run_and_close.exe" "$root/tools/windows/run_and_close.c"
status=0
on_screen timeout 120 wine "$work/run_and_close.exe" "$(winpath "$installed/zk3konfig.exe")" 60 \
  > "$work/window-none.log" 2>&1 || status=$?
tr -d '\r' < "$work/window-none.log" | grep -E '^(a box|closed|no box|the program|cannot)' | sed 's/^/  /'
[ $status -eq 0 ] || fail "without a controller the program did not end cleanly (status $status)"
log "  the search ended with its box, the program closed (status 0)"

log "silent uninstall"
wine "$installed/Uninstall.exe" /S
wineserver -w
[ ! -e "$installed" ] || { find "$installed"; fail "the program folder is left"; }
[ -z "$(find "$WINEPREFIX/drive_c" -name 'ZK3 Konfig*')" ] || fail "a Start menu entry is left"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZK3 Konfig' \
  > /dev/null 2>&1 || fail "the uninstall entry is left in the registry"
log "  removed: no program folder, Start menu entry or uninstall entry left (the settings the"
log "  program wrote stay, as the user's)"

log "all passed"

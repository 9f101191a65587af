#!/usr/bin/env bash
# Tests the Windows build of tools/windows/build.sh under Wine:
#  1. the test programs that need no pseudo-terminal, offscreen;
#  2. the files written by the Windows and the Linux build from the same inputs, byte for byte;
#  3. zk3konfig.exe --version from the portable ZIP;
#  4. the installer: silent install, the installed program starts, silent uninstall;
#  5. the program against zk3sim on COM1 under Xvfb (picture: docs/windows.png), and
#     without any controller.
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

rm -rf "$work" && mkdir -p "$work"
log "making a Wine prefix in $WINEPREFIX"
hide_serial_ports
wineboot -i > "$work/wineboot.log" 2>&1
wineserver -w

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
failed=0
run_tests_on_screen() {  # screen, then the test programs
  local json="$root/tests/support/screen_$1.json" width height
  shift
  width=$(sed -n 's/.*"width": *\([0-9]*\).*/\1/p' "$json")
  height=$(sed -n 's/.*"height": *\([0-9]*\).*/\1/p' "$json")
  wineserver -k 2> /dev/null || true
  wineserver -w
  WINEPATH="$test_path" xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
    work=$1 out=$2; shift 2
    for name; do timeout 600 wine "$out/$name.exe" --gtest_brief=1 > "$work/$name.log" 2>&1; done
    wineserver -k' run-tests "$work" "$out" "$@" < /dev/null || true
}
while read -r screen; do
  # shellcheck disable=SC2046
  run_tests_on_screen "$screen" $(awk -v s="$screen" '$2 == s { print $1 }' "$out/test_programs.txt")
done < <(awk 'NF { print $2 }' "$out/test_programs.txt" | sort -u)
while read -r name _; do
  [ -n "$name" ] || continue
  tr -d '\r' < "$work/$name.log" > "$work/$name.txt"
  if grep -q '^\[  PASSED  \]' "$work/$name.txt" && ! grep -q '^\[  FAILED  \]' "$work/$name.txt"; then
    log "  $name: $(grep -E '^\[  PASSED  \]' "$work/$name.txt")$(grep -E '^\[  SKIPPED \] [0-9]' "$work/$name.txt" | sed 's/^/, /')"
  else
    failed=1
    log "  $name failed:"
    grep -E '^\[  FAILED  \]|Failure|rror' "$work/$name.txt" | head -20
  fi
done < "$out/test_programs.txt"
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

# 5. Against the simulator on COM1, then with no controller at all. The
# installed program, in a window on Xvfb.
sim_pid=
stop_sim() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null; sim_pid=; }
trap stop_sim EXIT
[ -x "$linux/sim/zk3sim" ] || cmake --build "$linux" --target zk3sim
run_window() {  # picture, log
  timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    wine "$installed/zk3konfig.exe" --snapshot "$(winpath "$1")" > "$2" 2>&1
}
log "against zk3sim on COM1"
coproc SIM { exec "$linux/sim/zk3sim" 2> "$work/zk3sim.log"; }
sim_pid=$SIM_PID
read -r pty <&"${SIM[0]}"
set_com1 "$pty"
log "  COM1 is $pty; Wine's serial calls alone:"
x86_64-w64-mingw32-gcc-posix -O1 -o "$work/com_probe.exe" "$root/tools/windows/com_probe.c"
wine "$work/com_probe.exe" | tr -d '\r' | sed 's/^/    /' || log "  Wine's serial emulation did not get the answer"
status=0
run_window "$work/windows.png" "$work/window-sim.log" || status=$?
stop_sim
set_com1 /nonexistent/zk3-no-port
tr -d '\r' < "$work/window-sim.log" | tee "$work/window-sim.txt" | tail -n 5
if grep -q "Connected" "$work/window-sim.txt" && [ $status -eq 0 ]; then
  cp "$work/windows.png" "$root/docs/windows.png"
  log "  connected; picture in docs/windows.png"
else
  log "  not connected (status $status); the simulator's log:"
  tail -n 20 "$work/zk3sim.log"
  sim_failed=1
fi

wine reg query 'HKCU\Software\ZK3\zk3konfig' /s > "$work/settings.txt" 2>&1 ||
  fail "no settings in the registry"
log "  settings in the registry: $(grep -c REG_ "$work/settings.txt") values under HKCU\Software\ZK3\zk3konfig"

log "with no controller on any port"
status=0
run_window "$work/no-controller.png" "$work/window-none.log" || status=$?
[ $status -eq 0 ] || fail "the search without a controller did not end cleanly (status $status)"
log "  the search ended, the program closed (status 0)"

log "silent uninstall"
wine "$installed/Uninstall.exe" /S
wineserver -w
[ ! -e "$installed/zk3konfig.exe" ] || fail "still installed"
[ -z "$(find "$WINEPREFIX/drive_c" -name 'ZK3 Konfig.lnk')" ] || fail "the Start menu entry is left"
log "  removed"

[ -z "${sim_failed:-}" ] || fail "no connection to zk3sim under Wine"
log "all passed"

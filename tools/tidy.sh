#!/usr/bin/env bash
# tidy.sh BUILD_DIR: clang-tidy with the checks of .clang-tidy over every
# source of the program that BUILD_DIR's compile_commands.json compiles (the
# tests not among them). Exits 1 on any finding. Clang counts sign changes as
# conversions, GCC does not: the build's -Wconversion is GCC's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
jobs=${ZK3_TIDY_JOBS:-$(nproc 2>/dev/null || echo 2)}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-sign-conversion \
    "^$root/(app|config|ctl|diag|files|link|report|session|sim)/.*\.cpp$" >"$log" 2>&1; then
  grep -E '(warning|error):' -A3 "$log" || tail -n 40 "$log"
  exit 1
fi

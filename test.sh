#!/usr/bin/env bash
# Installs what is missing, checks the C++ sources' format, builds everything
# and runs every test: once as the program is shipped, with clang-tidy over the
# program's sources, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer. Last, the programs are built the usual way.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

# Every C++ source as .clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK3_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
ZK3_TIDY_JOBS=$jobs tools/tidy.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK3_WERROR=ON -DZK3_SANITIZE=ON \
  -DZK3_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The usual way to build: CMake's default generator (Unix Makefiles here, which
# makes no output folder by itself), the programs in Release without the tests.
env -u CMAKE_GENERATOR cmake -S . -B build-default -DCMAKE_BUILD_TYPE=Release -DZK3_WERROR=ON \
  -DBUILD_TESTING=OFF -DZK3_BENCHMARKS=OFF
cmake --build build-default -j "$jobs"

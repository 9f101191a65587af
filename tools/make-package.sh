#!/usr/bin/env bash
# make-package.sh [-j N] [CMake options]: builds the Debian package in Release,
# without the tests: build-release/zk3konfig_<version>_<arch>.deb.
# -j N: build jobs (default: the number of processors).
# CMake options, e.g. -DZK3_PACKAGE_MAINTAINER="Name <address>", are kept in
# the build folder's cache for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-}" in
  -j) [ $# -ge 2 ] || { echo "make-package.sh: -j needs a number" >&2; exit 2; }
      jobs=$2; shift 2 ;;
  -j*) jobs=${1#-j}; shift ;;
esac
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "make-package.sh: -j takes a number, not '$jobs'" >&2; exit 2; }

tools/install-deps.sh --package
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DZK3_BENCHMARKS=OFF "$@" >/dev/null
cmake --build build-release -j "$jobs"
# Only the package of this build, so that ./build-release/zk3konfig_*.deb names one file.
rm -f build-release/zk3konfig_*.deb
(cd build-release && cpack >/dev/null)
ls build-release/zk3konfig_*.deb

#!/usr/bin/env bash
# Builds the Debian package in Release: build-release/zk3konfig_<version>_<arch>.deb.
# Arguments go to CMake, e.g. -DZK3_PACKAGE_MAINTAINER="Name <address>".
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK3_BENCHMARKS=OFF "$@" >/dev/null
cmake --build build-release --target zk3konfig zk3sim
(cd build-release && cpack)
ls build-release/zk3konfig_*.deb

#!/usr/bin/env bash
# install-deps.sh [--package]: installs what the build, the tests and the bench
# need, when it is missing; with --package only what the package build needs.
set -euo pipefail
packages=(g++ cmake ninja-build qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev
          git dpkg-dev file)
if [ "${1:-}" != --package ]; then
  packages+=(qt6-translations-l10n libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang
             clang-format clang-tidy
             desktop-file-utils lintian hyperfine python3-serial poppler-utils ser2net locales)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"

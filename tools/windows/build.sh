#!/usr/bin/env bash
# Cross-builds ZK3 Konfig for 64-bit Windows on Debian 12: Qt from Debian's
# own sources (cached), the program and its tests, an NSIS installer and a ZIP.
#   tools/windows/build.sh                    everything
#   tools/windows/build.sh --qt-only          only the cached Qt and GoogleTest
#   tools/windows/build.sh --qt-archive FILE  first unpack a cache made by --export
#   tools/windows/build.sh --qt-only --export FILE
#                                             then pack the cache into FILE (.tar.xz)
# ZK3_WIN_CACHE    where Qt is kept (default ~/.cache/zk3konfig-windows)
# ZK3_WIN_JOBS     parallel jobs (default: one per processor)
# ZK3_QT_SOURCES   a folder with qtserialport- and qtcharts-everywhere-src-6.4.2.tar.xz,
#                  taken when Debian's archive refuses those source packages
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cache="${ZK3_WIN_CACHE:-$HOME/.cache/zk3konfig-windows}"
jobs="${ZK3_WIN_JOBS:-$(nproc 2>/dev/null || echo 2)}"
qt_only=0 archive= export_to=
usage() { echo "usage: $0 [--qt-only] [--qt-archive FILE] [--export FILE]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --qt-only) qt_only=1 ;;
    --qt-archive) [ $# -ge 2 ] || usage; archive=$(realpath "$2"); shift ;;
    --export) [ $# -ge 2 ] || usage; export_to=$(realpath -m "$2"); shift ;;
    *) usage ;;
  esac
  shift
done
[ -z "$export_to" ] || [ $qt_only -eq 1 ] || usage
# The cached builds keep the toolchain's path: a copy in the cache stays put
# whichever checkout runs the script.
toolchain="$cache/mingw-w64-x86_64.cmake"
mkdir -p "$cache"

log() { printf '%s %s\n' "$(date +%H:%M:%S)" "$*"; }

# The upstream tarballs taken when Debian's archive refuses a source package.
declare -A upstream_sha256=(
  [qtserialport-everywhere-src-6.4.2.tar.xz]=682626d3ae07074df0f707dab880f1eab1c133a04d5bed688a3ec63af305ae89
  [qtcharts-everywhere-src-6.4.2.tar.xz]=e3686c776025ca22f2a3a31d6940a06089502854a50c6d46648aa7cb05e0fa07
)
declare -A upstream_tarball=(
  [qt6-serialport]=qtserialport-everywhere-src-6.4.2.tar.xz
  [qt6-charts]=qtcharts-everywhere-src-6.4.2.tar.xz
)

# The files of a Qt prefix that name the folder it was built in.
path_files() {
  find "$@" -type f \( -name '*.cmake' -o -name '*.pc' -o -name '*.prl' -o -name '*.pri' \) -print0
}

# A built module's stamp holds the fingerprint of the options it was built with, the same
# wherever the cache is: a module of other options is built again, never taken as it is.
fingerprint() {
  printf '%s\n' "$@" | sed "s|$cache/|@CACHE@/|g" | sha256sum | cut -d' ' -f1
}
# Caches packed before their stamps held fingerprints, by their SHA-256: the fingerprints
# of the options they were built with, written into their stamps when they are unpacked.
declare -A archive_fingerprints=(
  # zk3konfig-windows-cache-qt6.4.2-net.tar.xz
  [1b1e6dfca6c2382d16670f92d1a68a2471efd6e1ac0b6cbfca14e93738da95e3]="
    built-qt6-base-6.4.2+dfsg-10=43b4fe7132c41527c11dea486d9fe4d5436f7ba66f4d778ac9f4a9e09be38c23
    built-qt6-serialport-6.4.2-2=2ee2b80b8c5ff682f987906efb8baef73e1e3e8ab890f9f9548fa42f31fe7bee
    built-qt6-charts-6.4.2-3=aeb810943f472d5b149721c11f2ba2c51d08eee51d776f0b8cb646d9a21f885d
    built-googletest-1.12.1-0.2=3a0394aa160ea87d1c2c5a126b41bc6b5434347733e9401471222813dd2aedc6"
)
# Whether a module's stamp says it was built with these options; a stamp of other
# options goes, and the module is built again.
built_with() {  # stamp, fingerprint
  [ -f "$1" ] || return 1
  local have
  have=$(cat "$1")
  [ "$have" = "$2" ] && return 0
  log "$(basename "$1") in $cache was built with other options (${have:-no fingerprint}," \
    "these are $2): building it again"
  rm -f "$1"
  return 1
}

# A cache packed by --export: checked against the SHA256SUMS beside it, unpacked, and its
# absolute paths moved to this cache when it was made elsewhere.
unpack_archive() {
  local file=$1 sums
  sums="$(dirname "$file")/SHA256SUMS"
  if [ -f "$sums" ]; then
    local want
    want=$(awk -v n="$(basename "$file")" '$2 == n || $2 == "*" n { print $1 }' "$sums")
    [ -n "$want" ] || { log "$sums has no line for $(basename "$file")"; exit 1; }
    echo "$want  $file" | sha256sum -c --quiet - || { log "$file does not match $sums"; exit 1; }
  fi
  local tmp="$cache.unpack"
  rm -rf "$tmp" && mkdir -p "$tmp"
  log "unpacking $file"
  tar -xJf "$file" -C "$tmp"
  local made_in
  made_in=$(sed -n 's|^set(__qt_initially_configured_toolchain_file "\(.*\)/mingw-w64-x86_64.cmake")$|\1|p' \
    "$tmp"/qt-*/lib/cmake/Qt6/qt.toolchain.cmake)
  [ -n "$made_in" ] || { log "$file holds no Qt toolchain file"; exit 1; }
  if [ "$made_in" != "$cache" ]; then
    log "moving its paths from $made_in to $cache"
    path_files "$tmp" | xargs -0 -r sed -i "s|$made_in|$cache|g"
  fi
  local sha entry
  sha=$(sha256sum "$file" | cut -d' ' -f1)
  for entry in ${archive_fingerprints[$sha]:-}; do
    [ -f "$tmp/stamps/${entry%%=*}" ] && [ ! -s "$tmp/stamps/${entry%%=*}" ] &&
      echo "${entry#*=}" > "$tmp/stamps/${entry%%=*}"
  done
  for entry in "$tmp"/*; do
    rm -rf "${cache:?}/$(basename "$entry")"
    mv "$entry" "$cache/"
  done
  rm -rf "$tmp"
}

[ -z "$archive" ] || unpack_archive "$archive"
cmp -s "$root/tools/windows/mingw-w64-x86_64.cmake" "$toolchain" ||
  cp "$root/tools/windows/mingw-w64-x86_64.cmake" "$toolchain"

install_deps() {
  local packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools nsis wine wine64 icoutils librsvg2-bin
                  dpkg-dev cmake ninja-build qt6-base-dev qt6-base-private-dev qt6-serialport-dev
                  qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libgtest-dev xvfb xauth socat unzip
                  ser2net fonts-dejavu-core tesseract-ocr imagemagick)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"
}

# Source packages through private deb-src entries of the system's archives;
# nothing under /etc changes.
fetch_source() {
  local package=$1 version=$2 dir="$cache/src" apt_dir="$cache/apt"
  local stamp="$cache/stamps/source-$package-$version"
  [ -f "$stamp" ] && return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$dir" "$cache/stamps"
  local apt=(-o Dir::Etc::sourcelist="$apt_dir/empty.list" -o Dir::Etc::sourceparts="$apt_dir/parts"
             -o Dir::State::Lists="$apt_dir/lists")
  if [ ! -f "$apt_dir/updated" ]; then
    : > "$apt_dir/empty.list"
    local list
    : > "$apt_dir/parts/src.sources"
    : > "$apt_dir/parts/src.list"
    for list in /etc/apt/sources.list.d/*.sources; do
      [ -f "$list" ] || continue
      sed 's/^Types: deb$/Types: deb-src/' "$list" >> "$apt_dir/parts/src.sources"
      echo >> "$apt_dir/parts/src.sources"
    done
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$list" ] || continue
      sed -n 's/^deb /deb-src /p' "$list" >> "$apt_dir/parts/src.list"
    done
    apt-get "${apt[@]}" update -qq
    touch "$apt_dir/updated"
  fi
  log "fetching the source of $package $version"
  if ! (cd "$dir" && apt-get "${apt[@]}" source --download-only "$package=$version" &&
          rm -rf "$package-src" && dpkg-source -x "${package}_${version#*:}.dsc" "$package-src"); then
    upstream_source "$package"
  fi
  touch "$stamp"
}

# Debian's archive refused the source: the upstream tarball of the same version.
upstream_source() {
  local package=$1 tarball=${upstream_tarball[$1]:-} dir="$cache/src"
  [ -n "$tarball" ] && [ -n "${ZK3_QT_SOURCES:-}" ] ||
    { log "no source for $package (set ZK3_QT_SOURCES to a folder with $tarball)"; exit 1; }
  local file="$ZK3_QT_SOURCES/$tarball"
  echo "${upstream_sha256[$tarball]}  $file" | sha256sum -c --quiet - ||
    { log "$file is not the tarball this script knows"; exit 1; }
  log "taking $file"
  rm -rf "$dir/$package-src" && mkdir -p "$dir/$package-src"
  tar -xJf "$file" -C "$dir/$package-src" --strip-components=1
}

installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# Builds one Qt module from its Debian source into the cached prefix.
build_qt_module() {
  local package=$1 version=$2
  shift 2
  local stamp="$cache/stamps/built-$package-$version" build="$cache/build/$package" want
  want=$(fingerprint "$package" "$version" "$@")
  built_with "$stamp" "$want" && return 0
  # The other modules are installed into qtbase's prefix: a new qtbase starts it afresh.
  if [ "$package" = qt6-base ]; then
    rm -rf "$prefix" "$cache"/stamps/built-qt6-*
  fi
  fetch_source "$package" "$version"
  log "building $package for Windows (log: $build.log)"
  local start=$SECONDS
  # An interrupted build goes on where it stopped.
  {
    cmake -S "$cache/src/$package-src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@" &&
      nice -n 10 cmake --build "$build" -j "$jobs" && cmake --install "$build"
  } > "$build.log" 2>&1 || { tail -n 40 "$build.log"; log "building $package failed"; exit 1; }
  echo "$package $version $((SECONDS - start)) s" >> "$cache/timings"
  echo "$want" > "$stamp"
  # Installed; the objects are not needed again (the log stays).
  rm -rf "$build"
}

build_qt() {
  local base_version serial_version charts_version
  base_version=$(installed_version qt6-base-dev)
  serial_version=$(installed_version qt6-serialport-dev)
  charts_version=$(installed_version qt6-charts-dev)
  prefix="$cache/qt-${base_version%%+*}"
  mkdir -p "$cache/build" "$cache/stamps"
  # Debian's +dfsg source has no wintab, hence no tablet events. The
  # DirectWrite 3 font database is built into Gui only with Direct2D, which is
  # off, yet the windows platform plugin would still ask for it.
  build_qt_module qt6-base "$base_version" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=ON -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_direct2d=OFF -DFEATURE_freetype=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF -DINPUT_opengl=desktop
  local qt_toolchain="$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
  build_qt_module qt6-serialport "$serial_version" -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain"
  build_qt_module qt6-charts "$charts_version" -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain"
}

total_start=$SECONDS
install_deps
build_qt
log "Qt for Windows is in $prefix"

# GoogleTest from Debian's source package of it (libgtest-dev), for the test programs.
build_gtest() {
  gtest_prefix="$cache/googletest-$(installed_version libgtest-dev)"
  local version stamp options want
  version=$(installed_version libgtest-dev)
  stamp="$cache/stamps/built-googletest-$version"
  options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBUILD_GMOCK=OFF)
  want=$(fingerprint googletest "$version" "${options[@]}")
  built_with "$stamp" "$want" && return 0
  local build="$cache/build/googletest"
  log "building GoogleTest for Windows"
  {
    cmake -S /usr/src/googletest -B "$build" -G Ninja "${options[@]}" -DCMAKE_INSTALL_PREFIX="$gtest_prefix" &&
      nice -n 10 cmake --build "$build" -j "$jobs" && cmake --install "$build"
  } > "$build.log" 2>&1 || { tail -n 40 "$build.log"; log "building GoogleTest failed"; exit 1; }
  echo "$want" > "$stamp"
  rm -rf "$build"
}

# Every DLL a packed binary needs is packed beside it or is part of Windows.
check_dlls() {
  local dir=$1 missing=0 file dll
  for file in "$dir"/*.exe "$dir"/*.dll "$dir"/*/*.dll; do
    while read -r dll; do
      [ -e "$dir/$dll" ] && continue
      case "${dll,,}" in
        api-ms-win-*|kernel32.dll|user32.dll|gdi32.dll|shell32.dll|ole32.dll|oleaut32.dll|advapi32.dll|\
        comdlg32.dll|winmm.dll|ws2_32.dll|imm32.dll|dwmapi.dll|uxtheme.dll|version.dll|netapi32.dll|\
        userenv.dll|setupapi.dll|shlwapi.dll|mpr.dll|msvcrt.dll|d3d9.dll|d3d11.dll|d3d12.dll|dxgi.dll|\
        dwrite.dll|d2d1.dll|opengl32.dll|uiautomationcore.dll|wtsapi32.dll|authz.dll|ntdll.dll|\
        winspool.drv|comctl32.dll|crypt32.dll|bcrypt.dll|secur32.dll|iphlpapi.dll|dnsapi.dll|\
        shcore.dll|cfgmgr32.dll|rpcrt4.dll|glu32.dll|winhttp.dll) ;;
        *) echo "$(basename "$file") needs $dll, which is not packed"; missing=1 ;;
      esac
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done
  return $missing
}

build_gtest
if [ $qt_only -eq 1 ]; then
  if [ -n "$export_to" ]; then
    log "packing the cache into $export_to"
    (cd "$cache" && tar -cJf "$export_to" "$(basename "$prefix")" "$(basename "$gtest_prefix")" \
       mingw-w64-x86_64.cmake stamps timings)
    (cd "$(dirname "$export_to")" && sha256sum "$(basename "$export_to")")
  fi
  exit 0
fi
app_start=$SECONDS
out="$root/build-windows"
log "building ZK3 Konfig for Windows into $out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK3_WERROR=ON \
  -DZK3_BENCHMARKS=OFF -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" > "$out.configure.log" 2>&1 ||
  { cat "$out.configure.log"; exit 1; }
cmake --build "$out" -j "$jobs"
(cd "$out" && cpack -G NSIS && cpack -G ZIP) > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
version=$(head -n 1 "$out/version/version.txt" 2>/dev/null || true)
zip="$out/zk3konfig-$version-win64.zip"
rm -rf "$out/zip-check" && mkdir -p "$out/zip-check"
(cd "$out/zip-check" && unzip -q "$zip")
check_dlls "$out/zip-check/zk3konfig-$version-win64"
log "program and packages built in $((SECONDS - app_start)) s (all: $((SECONDS - total_start)) s)"
ls -l "$out/zk3konfig-$version-win64.exe" "$zip"

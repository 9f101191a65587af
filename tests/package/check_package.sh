#!/usr/bin/env bash
# check_package.sh BUILD_DIR OUT_DIR VERSION MAINTAINER: builds the package of
# BUILD_DIR into OUT_DIR and checks its name, files, fields and desktop entry.
set -euo pipefail
build=$1 out=$2 version=$3 maintainer=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }

deb="$out/zk3konfig_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$out")"

listing=$(dpkg-deb -c "$deb")
for f in usr/bin/zk3konfig usr/bin/zk3ctl usr/bin/zk3sim usr/share/applications/zk3konfig.desktop \
         usr/share/icons/hicolor/scalable/apps/zk3konfig.svg; do
  grep -Eq "^-rw[-x]r-[-x]r-[-x] root/root .* \./$f\$" <<<"$listing" || fail "$f missing:
$listing"
done
for f in usr/bin/zk3konfig usr/bin/zk3ctl usr/bin/zk3sim; do
  grep -Eq "^-rwxr-xr-x .* \./$f\$" <<<"$listing" || fail "$f is not executable"
done

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = zk3konfig ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is $(dpkg-deb -f "$deb" Maintainer), not $maintainer"
! dpkg-deb -f "$deb" Description | grep -q '^ *;' || fail "description split by CMake's ';'"

root="$out/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/zk3konfig.desktop" ||
  fail "desktop-file-validate refuses the entry"
grep -qx "Exec=zk3konfig" "$root/usr/share/applications/zk3konfig.desktop" || fail "Exec"
grep -qx "Icon=zk3konfig" "$root/usr/share/applications/zk3konfig.desktop" || fail "Icon"
file -b "$root/usr/share/icons/hicolor/scalable/apps/zk3konfig.svg" | grep -q "SVG" ||
  fail "the icon is no SVG"
# The packed program runs and is the version packed.
[ "$("$root/usr/bin/zk3konfig" --version | head -n 1)" = "zk3konfig $version" ] ||
  fail "the packed zk3konfig does not answer --version"
[ "$("$root/usr/bin/zk3ctl" --version | head -n 1)" = "zk3ctl $version" ] ||
  fail "the packed zk3ctl does not answer --version"
echo "ok: $(basename "$deb"), Depends: $depends"

#!/usr/bin/env bash
# check_package.sh BUILD_DIR OUT_DIR MAINTAINER: builds the package of
# BUILD_DIR into OUT_DIR and checks its name, files, fields, desktop entry,
# copyright, changelog and man pages, and asks lintian when it is installed.
set -euo pipefail
build=$1 out=$2 maintainer=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
version=$(cat "$build/version/version.txt")

rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }

deb="$out/zk3konfig_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$out")"

listing=$(dpkg-deb -c "$deb")
for f in usr/bin/zk3konfig usr/bin/zk3ctl usr/bin/zk3sim usr/share/applications/zk3konfig.desktop \
         usr/share/icons/hicolor/scalable/apps/zk3konfig.svg usr/share/doc/zk3konfig/copyright \
         usr/share/doc/zk3konfig/changelog.gz; do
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
recommends=$(dpkg-deb -f "$deb" Recommends)
# Qt's German translation is always loaded.
grep -qxF qt6-translations-l10n <<<"$names" || fail "Depends lacks qt6-translations-l10n: $depends"
[ "$(dpkg-deb -f "$deb" Package)" = zk3konfig ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is $(dpkg-deb -f "$deb" Maintainer), not $maintainer"
! dpkg-deb -f "$deb" Description | grep -q '^ *;' || fail "description split by CMake's ';'"
! dpkg-deb -f "$deb" Description | grep -q '.\{81\}' || fail "description lines over 80 characters"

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

doc=$root/usr/share/doc/zk3konfig
[ "$(zcat "$doc/changelog.gz" | head -n 1)" = "zk3konfig ($version) unstable; urgency=medium" ] ||
  fail "the changelog is not of $version: $(zcat "$doc/changelog.gz")"
[ "$(head -n 1 "$doc/copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright is not machine-readable"
grep -q '^Files: \*$' "$doc/copyright" && grep -q '^Copyright: [0-9]\{4\} .' "$doc/copyright" ||
  fail "copyright lacks Files: * or Copyright"
# All rights reserved, no licence granted.
grep -A 1 -x 'License: proprietary' "$doc/copyright" | grep -qx ' All rights reserved.' ||
  fail "copyright's licence is not 'proprietary' with 'All rights reserved.'"

# Every program has its man page, naming every option its --help lists.
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  page=$root/usr/share/man/man1/$name.1.gz
  [ -f "$page" ] || fail "no man page for $name"
  text=$(zcat "$page")
  options=$(QT_QPA_PLATFORM=offscreen "$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ -n "$options" ] || fail "$name --help lists no options"
  for option in $options; do
    grep -qF -- "${option//-/\\-}" <<<"$text" || fail "the man page of $name lacks $option"
  done
done

if command -v lintian >/dev/null; then
  suppress=()
  # The placeholder Maintainer is a packager's to replace.
  [[ "$maintainer" == *@localhost\> ]] &&
    suppress=(--suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog)
  tags=$(lintian --pedantic "${suppress[@]}" "$deb" 2>/dev/null) || true
  [ -z "$tags" ] || fail "lintian --pedantic:
$tags"
  checked="lintian --pedantic clean"
else
  checked="lintian not installed"
fi
echo "ok: $(basename "$deb"), $checked, Depends: $depends, Recommends: $recommends"

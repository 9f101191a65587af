#!/usr/bin/env bash
# check_version.sh VERSION_SCRIPT WORK_DIR: runs the build's version script on
# a repository made here, commit by commit, and checks that each build's
# Debian version sorts after the one before, the release tag included.
set -euo pipefail
script=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE

rm -rf "$work"
mkdir -p "$work/repo"
repo=$work/repo out=$work/out

# version VERSION: the version script's answer for the repository as it is.
version() {
  cmake -DSOURCE_DIR="$repo" -DVERSION="$1" -DOUT_DIR="$out" -DMAINTAINER="T <t@example.com>" \
    -P "$script" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "version script failed"; }
  local v
  v=$(cat "$out/version.txt")
  grep -qxF "#define ZK3_VERSION \"$v\"" "$out/zk3_version.h" || fail "header lacks $v"
  [ "$(zcat "$out/changelog.gz" | head -n 1)" = "zk3konfig ($v) unstable; urgency=medium" ] ||
    fail "changelog does not start with $v: $(zcat "$out/changelog.gz")"
  echo "$v"
}
# commit DATE: an empty commit made at DATE (UTC).
commit() {
  GIT_AUTHOR_DATE="$1 +0000" GIT_COMMITTER_DATE="$1 +0000" \
    git -C "$repo" -c user.name=T -c user.email=t@example.com commit -q --allow-empty -m "at $1"
}
short() { git -C "$repo" rev-parse --short=7 HEAD; }
# later A B: B sorts after A.
later() { dpkg --compare-versions "$2" gt "$1" || fail "$2 does not sort after $1"; }
matches() { [[ $1 =~ $2 ]] || fail "$1 is not like $2"; }

[ "$(version 1.0)" = 1.0 ] || fail "outside git: $(version 1.0), not 1.0"

git -C "$repo" init -q
commit "2026-12-15 10:00"
first=$(version 1.0)
# Before its release a commit sorts before the release itself.
matches "$first" "^1\.0~git20261215\.1\.$(short)\$"
later "$first" 1.0

commit "2026-12-15 11:00"
same_day=$(version 1.0)
later "$first" "$same_day"
commit "2026-12-16 09:00"
next_day=$(version 1.0)
matches "$next_day" "^1\.0~git20261216\.3\.$(short)\$"
later "$same_day" "$next_day"

git -C "$repo" tag -a v1.0 -m "ZK3 Konfig 1.0"
[ "$(version 1.0)" = 1.0 ] || fail "the tagged commit is $(version 1.0), not 1.0"
later "$next_day" 1.0

commit "2026-12-16 10:00"
after=$(version 1.0)
matches "$after" "^1\.0\+git20261216\.4\.$(short)\$"
later 1.0 "$after"
# A commit from a clock that was behind still sorts after its parent.
commit "2026-12-14 08:00"
skewed=$(version 1.0)
matches "$skewed" "^1\.0\+git20261216\.5\.$(short)\$"
later "$after" "$skewed"

# The next version set in CMake before its tag: after 1.0's commits, before 1.1.
bumped=$(version 1.1)
matches "$bumped" "^1\.1~git20261216\.5\.$(short)\$"
later "$skewed" "$bumped"
later "$bumped" 1.1

# A lightweight tag on a side branch that HEAD does not contain is no release.
git -C "$repo" checkout -q -b side HEAD~1
commit "2026-12-17 08:00"
git -C "$repo" tag v1.1
git -C "$repo" checkout -q -
[ "$(version 1.1)" = "$bumped" ] || fail "a tag beside HEAD counted: $(version 1.1)"
git -C "$repo" checkout -q side
[ "$(version 1.1)" = 1.1 ] || fail "the commit tagged v1.1 (lightweight) is $(version 1.1)"
echo "ok: $first < $same_day < $next_day < 1.0 < $after < $skewed < $bumped < 1.1"

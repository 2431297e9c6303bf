#!/bin/sh
# tools/windows-deps's cache as a machine sees it, with zlib, the quickest of its builds: a cold
# cache builds, a build stopped halfway leaves nothing that a later call takes for complete, a
# warm call builds nothing, a changed toolchain file builds again into a folder of its own.
#   windows_deps_test.sh <source dir>
set -eu
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/windows-deps-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The script beside a copy of the toolchain file, which the last step changes; a cache of the
# test's own.
mkdir -p "$work/repo/tools" "$work/repo/cmake"
cp "$source_dir/tools/windows-deps" "$work/repo/tools/"
cp -r "$source_dir/tools/windows-deps-patches" "$work/repo/tools/"
cp "$source_dir/cmake/mingw-w64-x86_64.cmake" "$work/repo/cmake/"
export XDG_CACHE_HOME="$work/cache"
deps="$work/repo/tools/windows-deps"

# Cold: the folder is named but not there.
if dir=$("$deps" --prefix zlib); then fail "a cold cache says zlib is complete"; fi
case "$dir" in
  "$XDG_CACHE_HOME/zpx-env/mingw/zlib-"????????????????) ;;
  *) fail "zlib's folder is $dir" ;;
esac
[ ! -e "$dir" ] || fail "$dir is there before any build"

# Stopped once its compiler runs: the script and everything it started.
setsid "$deps" zlib >"$work/stopped.log" 2>&1 &
builder=$!
waited=0
until [ -f "$dir.tmp/build/build.ninja" ] || [ $waited -ge 1200 ]; do
  sleep 0.1
  waited=$((waited + 1))
done
[ -f "$dir.tmp/build/build.ninja" ] || fail "the build never started: $(cat "$work/stopped.log")"
kill -9 "-$builder"
wait "$builder" 2>/dev/null || true
[ ! -e "$dir" ] || fail "a stopped build left $dir"
if "$deps" --prefix zlib >/dev/null; then fail "a stopped build counts as complete"; fi

# The next call builds it whole, and clears what the stopped one left.
"$deps" zlib >"$work/build.log" 2>&1 || fail "the build failed: $(cat "$work/build.log")"
grep -q "^windows-deps: building zlib into $dir\$" "$work/build.log" || fail "no build was told"
[ "$("$deps" --prefix zlib)" = "$dir" ] || fail "the folder moved"
"$deps" --prefix zlib >/dev/null || fail "the built folder is not complete"
for file in .complete lib/libz.a include/zlib.h include/zconf.h; do
  [ -s "$dir/$file" ] || fail "$dir/$file is missing or empty"
done
x86_64-w64-mingw32-objdump -a "$dir/lib/libz.a" | grep -q "file format pe-x86-64" ||
  fail "libz.a holds no Windows objects"
[ ! -e "$dir.tmp" ] && [ ! -e "$dir.staged" ] || fail "a temporary folder is left"

# Warm: nothing is built and nothing changes.
before=$(ls -l --time-style=+%s.%N "$dir/lib/libz.a")
"$deps" zlib >"$work/warm.log" 2>&1
[ ! -s "$work/warm.log" ] || fail "a warm call said: $(cat "$work/warm.log")"
[ "$(ls -l --time-style=+%s.%N "$dir/lib/libz.a")" = "$before" ] || fail "a warm call rebuilt"

# Another toolchain file is another key: built again beside the old folder, which stays.
echo "# changed" >>"$work/repo/cmake/mingw-w64-x86_64.cmake"
if changed=$("$deps" --prefix zlib); then fail "a changed toolchain finds a complete folder"; fi
[ "$changed" != "$dir" ] || fail "a changed toolchain file keeps the key"
"$deps" zlib >"$work/changed.log" 2>&1 || fail "the second build failed: $(cat "$work/changed.log")"
"$deps" --prefix zlib >/dev/null || fail "the second folder is not complete"
[ -f "$dir/.complete" ] || fail "the first folder went"
echo "windows-deps cache: cold, stopped, warm and changed key as expected"

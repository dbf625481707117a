#!/usr/bin/env bash
# The deep checks: the tests under AddressSanitizer and UBSan, the threaded tests under
# ThreadSanitizer, the Windows module under Wine, the format, the export lists of both modules,
# the disassembly scan of the library's objects, a build without the compiler cache, and the
# installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
exports=$(grep -E '^[A-Za-z_][A-Za-z0-9_]*$' src/interface/exports.txt | sort)

section() { echo "== $* (at $SECONDS s)"; }
fail() {
  echo "check failed: $*"
  exit 1
}
# same_names WHAT ACTUAL: the names of ACTUAL are exactly those of the export list.
same_names() {
  if [ "$exports" != "$2" ]; then
    diff <(echo "$exports") <(echo "$2") || true
    fail "the exports of $1 differ from src/interface/exports.txt"
  fi
}

section "Format"
git ls-files '*.h' '*.cpp' '*.c' | xargs clang-format --dry-run --Werror

section "AddressSanitizer and UBSan"
# The sanitizer presets keep line tables only (-g1), enough for symbolized reports: every test
# program links the whole library, and with full debug information this tree alone takes 14 GB.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan

section "ThreadSanitizer"
cmake --preset tsan >/dev/null
# Only the threaded tests run here: build their programs, not every test.
cmake --build --preset tsan -j "$jobs" --target threaded_tests
# The sanitizer must see OpenMP threads: a racy region runs on four and is reported.
clang++ -std=c++20 -g -O1 -fopenmp -fsanitize=thread scripts/selftest/openmp_race.cpp -o build/tsan/openmp_race
TSAN_OPTIONS=ignore_noninstrumented_modules=1 build/tsan/openmp_race >build/tsan/openmp_race.out 2>&1 || true
grep -q "team of 4" build/tsan/openmp_race.out || fail "OpenMP regions do not run threaded under ThreadSanitizer"
grep -q "ThreadSanitizer: data race" build/tsan/openmp_race.out || fail "ThreadSanitizer misses a race in an OpenMP region"
# Under the race detector the threaded tests run on the profiles whose threaded paths differ: type 0
# (also the road of type 1 and of family 10h), type 2 with and without SSE4.1, and type 3.
ctest --preset tsan

section "Linux module: exports and instruction sets"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
same_names libTN100000_BLASLAPACK.so \
  "$(nm -D --defined-only build/release/libTN100000_BLASLAPACK.so | awk '$2 ~ /^[TWiDBVR]$/ {print $3}' | sort)"
scripts/selftest/scan_isa.sh
python3 scripts/scan_isa.py build/release

section "Build without a compiler cache"
# As on a machine without ccache: the release preset configured afresh with ccache hidden from the
# PATH (each folder that holds it replaced by a copy of links to the rest) builds the library.
bare=build/bare
rm -rf "$bare"
path=""
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  case $folder in */ccache | */ccache/) continue ;; esac # compilers that are links to ccache
  if [ -e "$folder/ccache" ]; then
    shadow=$PWD/$bare/path/$(echo "$folder" | tr / _)
    mkdir -p "$shadow"
    for entry in "$folder"/*; do [ "${entry##*/}" = ccache ] || ln -s "$entry" "$shadow/"; done
    folder=$shadow
  fi
  path=${path:+$path:}$folder
done
! PATH=$path command -v ccache >/dev/null || fail "ccache is still on the PATH"
PATH=$path cmake --preset release -B "$bare/release" >/dev/null
! ninja -C "$bare/release" -t commands TN100000_BLASLAPACK | grep -q ccache ||
  fail "the build calls ccache though none is on the PATH"
PATH=$path cmake --build "$bare/release" -j "$jobs" --target TN100000_BLASLAPACK

section "Windows module under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target TN100000_BLASLAPACK wine_tests
dll=build/windows/TN100000_BLASLAPACK.dll
x86_64-w64-mingw32-objdump -p "$dll" >build/windows/dll.txt
same_names TN100000_BLASLAPACK.dll \
  "$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' build/windows/dll.txt | awk '/^\t\[/ {print $NF}' | sort)"
imports=$(awk '/DLL Name:/ {print tolower($3)}' build/windows/dll.txt | sort | tr '\n' ' ')
[ "$imports" = "kernel32.dll msvcrt.dll " ] || fail "the DLL imports $imports(only KERNEL32 and the C runtime may be)"
python3 scripts/scan_isa.py --objdump x86_64-w64-mingw32-objdump --no-weak-check build/windows
ctest --preset windows

section "Installed package"
stage=build/install-check
rm -rf "$stage"
cmake --install build/release --prefix "$stage/prefix" >/dev/null
cmake -S tests/install -B "$stage/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$PWD/$stage/prefix" >/dev/null
cmake --build "$stage/cmake" >/dev/null
"$stage/cmake/consumer"
libdir=$(dirname "$(find "$stage/prefix" -name libTN100000_BLASLAPACK.so)")
PKG_CONFIG_PATH="$libdir/pkgconfig" cc tests/install/consumer.c -o "$stage/consumer-pc" \
  $(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs qel)
LD_LIBRARY_PATH="$libdir" "$stage/consumer-pc"

echo "check passed in $SECONDS s"

#!/usr/bin/env bash
# The deep checks: the tests under AddressSanitizer and UBSan, the threaded tests under
# ThreadSanitizer, the format check and the export list of the module.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

echo "== AddressSanitizer and UBSan"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan

echo "== ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

echo "== Format"
git ls-files '*.h' '*.cpp' '*.c' | xargs clang-format --dry-run --Werror

echo "== Exports of the Linux module"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
expected=$(grep -E '^[A-Za-z_][A-Za-z0-9_]*$' src/interface/exports.txt | sort)
actual=$(nm -D --defined-only build/release/libTN100000_BLASLAPACK.so | awk '$2 ~ /^[TWiDB]$/ {print $3}' | sort)
if [ "$expected" != "$actual" ]; then
  diff <(echo "$expected") <(echo "$actual") || true
  echo "the module's exports differ from interface/exports.txt"
  exit 1
fi
echo "== Windows services under Wine"
tests/windows/run.sh

echo "check passed"

#!/usr/bin/env bash
# The module's rates through its exports, on Linux and as the Windows module under Wine, on the
# same machine in one run: cblas_dgemm at order 1000 and dgetrf at order 2000, best of five, on
# each thread count given (default 1 and 8). Prints each rate and the Wine/Linux ratio.
# Needs the bench build (build/bench) and the Windows cross tools.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-8}
[ $# -gt 0 ] || set -- 1 8

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target TN100000_BLASLAPACK >/dev/null
x86_64-w64-mingw32-gcc -std=c11 -O2 -static bench/module_rate.c -o build/windows/module_rate.exe
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$PWD/build/windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=

printf '%-14s %7s %12s %12s %7s\n' routine threads "Linux GF/s" "Wine GF/s" ratio
for t in "$@"; do
  linux=$(build/bench/bench/module_rate build/bench/libTN100000_BLASLAPACK.so "$t")
  wine=$(cd build/windows && "$wine64" module_rate.exe TN100000_BLASLAPACK.dll "$t" | tr -d '\r')
  join -t $'\t' <(echo "$linux" | sort) <(echo "$wine" | sort) |
    awk -F'\t' -v t="$t" '{ printf "%-14s %7d %12.2f %12.2f %7.3f\n", $1, t, $2, $3, $3 / $2 }'
done

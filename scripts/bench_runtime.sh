#!/usr/bin/env bash
# What the OpenMP runtime charges on Linux and on the Windows module's runtime under Wine, on the
# same machine in one run: bench/runtime_costs.c built with each tool chain as the library is
# (the Windows one linked statically, as the module links its runtime), run on each thread count
# given (default 2 4 8). The Windows program runs twice: with the runtime's own waits, and with
# the module's spinning ones (src/platform/windows_waits.cpp, bound as the module binds them).
# Prints each probe's cost in nanoseconds and the ratios to Linux.
# Arguments: [probe,probe...] [threads...]. Needs the Windows cross tools and Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/runtime-costs
mkdir -p "$out"

gcc -std=c11 -O2 -fopenmp bench/runtime_costs.c -o "$out/runtime_costs"
x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -fopenmp -static bench/runtime_costs.c -o "$out/runtime_costs.exe"
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Isrc -c src/platform/windows_waits.cpp -o "$out/windows_waits.o"
mapfile -t wraps < <(grep -E '^[a-z_]+$' src/platform/windows_waits.wrap | sed 's/^/-Wl,--wrap=/')
x86_64-w64-mingw32-g++-posix -O2 -fopenmp -static -x c -std=c11 bench/runtime_costs.c -x none "$out/windows_waits.o" \
  "${wraps[@]}" -o "$out/runtime_costs_waits.exe"
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$PWD/build/windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
mkdir -p "$WINEPREFIX"

linux=$("$out/runtime_costs" "$@")
wine=$("$wine64" "$out/runtime_costs.exe" "$@" | tr -d '\r')
waits=$("$wine64" "$out/runtime_costs_waits.exe" "$@" | tr -d '\r')
printf '%-14s %7s %12s %12s %12s %7s %7s\n' probe threads "Linux ns" "Wine ns" "spinning ns" ratio ratio
paste <(echo "$linux") <(echo "$wine") <(echo "$waits") |
  awk -F'\t' '{ printf "%-14s %7d %12.1f %12.1f %12.1f %7.1f %7.1f\n", $1, $2, $3, $6, $9,
                 ($3 > 0 ? $6 / $3 : 0), ($3 > 0 ? $9 / $3 : 0) }'

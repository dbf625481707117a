#!/usr/bin/env bash
# A threaded call on a busy machine: zgesdd jobz "A" of order 600 (bench/module_rate.c, best of two
# calls) on one thread and on 4 while twice as many spinning processes as processors run, for the
# Linux library with the runtime's default waits and with OMP_WAIT_POLICY=PASSIVE, and for the
# Windows module under Wine. Prints each time and the ratio of the threaded call to the single
# one. The busy processes end after ten minutes at most and are killed when the script ends.
# Needs the bench build (build/bench) and the Windows cross tools. THREADS sets the thread count.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-8}
threads=${THREADS:-4}

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target TN100000_BLASLAPACK >/dev/null
x86_64-w64-mingw32-gcc -std=c11 -O2 -static bench/module_rate.c -o build/windows/module_rate.exe
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$PWD/build/windows/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
mkdir -p "$WINEPREFIX"

busy=()
stop_busy() {
  [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop_busy EXIT
for _ in $(seq $((2 * $(nproc)))); do
  timeout 600 sh -c 'while :; do :; done' &
  busy+=($!)
done

# The seconds of one run, or "-" when it fails or takes longer than two minutes.
linux() { timeout 120 build/bench/bench/module_rate build/bench/libTN100000_BLASLAPACK.so "$1" zgesdd | cut -f2; }
wine() { (cd build/windows && timeout 120 "$wine64" module_rate.exe TN100000_BLASLAPACK.dll "$1" zgesdd) | tr -d '\r' | cut -f2; }
row() {
  local one many
  one=$("$2" 1 || echo -) many=$("$2" "$threads" || echo -)
  [ -n "$one" ] || one=-
  [ -n "$many" ] || many=-
  awk -v n="$1" -v a="$one" -v b="$many" 'BEGIN { r = (a > 0 && b > 0) ? sprintf("%.2f", b / a) : "-";
    printf "%-34s %9s %9s %7s\n", n, a, b, r }'
}
sleep 1
printf 'zgesdd/600 with %d busy processes; load average %s\n' ${#busy[@]} "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %9s %9s %7s\n' module "1 thread" "$threads thr." ratio
row "Linux" linux
OMP_WAIT_POLICY=PASSIVE row "Linux, OMP_WAIT_POLICY=PASSIVE" linux
row "Wine" wine

#!/usr/bin/env bash
# Cross-builds the services test and a resource-only message module and runs them under Wine:
# once beside no module (the built-in texts) and once from a directory that holds the module under
# the thread's locale (the module's usable texts, the built-in ones for the rest).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build/windows-services}
mkdir -p "$out"
cd "$out"
cross=x86_64-w64-mingw32

"$cross-windmc" -h . -r . "$root/tests/windows/messages.mc"
"$cross-windres" messages.rc -o messages.o
"$cross-gcc" -shared -nostdlib -Wl,-e,0 -o qel_msg.dll messages.o
"$cross-g++-posix" -std=c++20 -O1 -Wall -Wextra -Wshadow -Werror -I"$root/src" -I"$root/include" \
  -fopenmp "$root/tests/windows/services_test.cpp" "$root/src/service/error.cpp" "$root/src/service/memory.cpp" \
  "$root/src/service/threads.cpp" "$root/src/service/cpu.cpp" "$root/src/platform/windows.cpp" -static \
  -o services_test.exe

# The Windows build's prefix when it exists; no Mono or Gecko prompts, no display.
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine-prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
mkdir -p "$WINEPREFIX"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
locale=$("$wine" ./services_test.exe locale | tr -d '\r')
rm -rf with without
mkdir -p "with/$locale" without
cp qel_msg.dll "with/$locale/"

x470=$(printf 'x%.0s' $(seq 470))
cat >builtin.want <<TEXT
QEL ERROR: Parameter 3 was incorrect on entry to DGEMM 

QEL INTERNAL ERROR: Condition 2 detected in function DGEMM 
QEL INTERNAL ERROR: Not enough work memory in function DGEMM 
QEL ERROR: Incompatible optional parameters on entry to DGEMM 
QEL ERROR: Incompatible optional parameters on entry to a name of thirty-two characters.
TEXT
# Message 1 is empty among the built-in texts, as are 2 and 3.
{ echo; sed -n 1p builtin.want; echo; sed -n 2,6p builtin.want; } >builtin.want.full
cat >module.want <<TEXT
QEL MODULE: one
QEL MODULE: parameter 3 bad on entry to DGEMM 


QEL INTERNAL ERROR: Condition 2 detected in function DGEMM 
QEL INTERNAL ERROR: Not enough work memory in function DGEMM 
QEL MODULE: $x470 DGEMM 
QEL ERROR: Incompatible optional parameters on entry to a name of thirty-two characters.
TEXT

status=0
(cd without && "$wine" ../services_test.exe builtin) | tr -d '\r' >builtin.got || status=1
(cd with && "$wine" ../services_test.exe module) | tr -d '\r' >module.got || status=1
diff builtin.want.full builtin.got || status=1
diff module.want module.got || status=1
if [ "$status" -eq 0 ]; then
  echo "windows services: 2 passed, 0 failed"
else
  echo "windows services: failed (locale $locale)"
fi
exit "$status"

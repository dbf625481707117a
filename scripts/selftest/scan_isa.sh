#!/usr/bin/env bash
# Shows that the disassembly scan finds each kind of fault: SSE3 in type 0 code, an instruction
# newer than SSE3, and an SSE3 template instance that type 0 code shares with an SSE3 object;
# and that it passes clean code.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=build/scan-selftest
rm -rf "$work"
cxx=${CXX:-g++}

# compile TREE SOURCE-PATH (relative to src/) CODE
compile() {
  local obj="$work/$1/src/CMakeFiles/qel_objects.dir/$2.o"
  mkdir -p "$(dirname "$obj")"
  printf '%s\n' "$3" >"$work/src.cpp"
  "$cxx" -std=c++20 -O2 -c -x c++ "$work/src.cpp" -o "$obj"
}

splat='#include <emmintrin.h>
template <class T> double splat_sum(const T* p) { __m128d v; asm("movddup %1, %0" : "=x"(v) : "m"(*p)); return v[0] + v[1]; }'
plain='double plain(const double* p) { return p[0] * p[1]; }'

# Clean: SSE3 in a strong function of an SSE3 folder and in a family 10h file, SSE2 elsewhere.
compile clean blas/kernels/sse3/own.cpp "$splat
double own(const double* p) { return splat_sum(p); }"
compile clean blas/kernels/def/dgemm_amd.cpp "$splat
double fam10h(const double* p) { return splat_sum(p); }"
compile clean blas/drivers/plain.cpp "$plain"

# Faulty: each object holds one fault.
compile faulty blas/kernels/def/dcopy.cpp "$splat
double def_variant(const double* p) { return splat_sum(p); }"
compile faulty blas/kernels/sse42/shuffle.cpp '#include <emmintrin.h>
__m128i shuffle(__m128i a, __m128i b) { asm("pshufb %1, %0" : "+x"(a) : "x"(b)); return a; }'
compile faulty blas/kernels/sse3/shared.cpp "$splat
template double splat_sum<double>(const double*);"
compile faulty blas/drivers/user.cpp "template <class T> double splat_sum(const T* p);
extern template double splat_sum<double>(const double*);
double user(const double* p) { return splat_sum(p); }"

python3 scripts/scan_isa.py "$work/clean" >"$work/clean.out" || { cat "$work/clean.out"; echo "the scan rejects clean code"; exit 1; }
if python3 scripts/scan_isa.py "$work/faulty" >"$work/faulty.out"; then
  cat "$work/faulty.out"; echo "the scan passes faulty code"; exit 1
fi
for want in "kernels/def/dcopy.cpp: .*SSE3 in CPU type 0 code: movddup" \
            "kernels/sse42/shuffle.cpp: .*newer than SSE3: pshufb" \
            "drivers/user.cpp: double splat_sum<double>.*shares a weak function"; do
  grep -qE "$want" "$work/faulty.out" || { cat "$work/faulty.out"; echo "the scan misses: $want"; exit 1; }
done
echo "the scan finds each kind of fault"

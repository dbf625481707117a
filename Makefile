# Thin calls of the CMake presets. Each target first installs the Debian packages it lacks
# (scripts/deps.sh says which). JOBS sets the build's parallelism; PREFIX the install folder.
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
.PHONY: all lib demo test check dll bench install format tidy clean

all: lib

lib:
	@scripts/deps.sh build
	@cmake --preset release >/dev/null && cmake --build --preset release -j $(JOBS) --target TN100000_BLASLAPACK

demo: lib
	@cmake --build --preset release --target demo && (cd build/release/examples && ./demo)

test:
	@scripts/deps.sh build test
	@cmake --preset test >/dev/null && cmake --build --preset test -j $(JOBS) && ctest --preset test

check:
	@scripts/deps.sh check
	@JOBS=$(JOBS) scripts/check.sh

dll:
	@scripts/deps.sh build windows
	@cmake --preset windows >/dev/null && cmake --build --preset windows -j $(JOBS) --target TN100000_BLASLAPACK

bench:
	@scripts/deps.sh build bench windows
	@cmake --preset bench >/dev/null && cmake --build --preset bench -j $(JOBS) && build/bench/bench/qel_bench
	@JOBS=$(JOBS) scripts/bench_module.sh
	@JOBS=$(JOBS) scripts/bench_busy.sh

install: lib
	@cmake --install build/release --prefix $(PREFIX)
	@if [ "$$(id -u)" -eq 0 ] && [ "$(PREFIX)" = /usr/local ]; then ldconfig; fi

format:
	@scripts/deps.sh format
	@git ls-files -co --exclude-standard '*.h' '*.cpp' '*.c' | xargs clang-format -i

# clang-tidy over the library's Linux sources, with the compile commands of the test build (the
# kernels' g++-only flag is ignored).
tidy:
	@scripts/deps.sh build test tidy
	@cmake --preset test >/dev/null
	@git ls-files 'src/*.cpp' ':!src/platform/windows.cpp' | \
	  xargs -P $(JOBS) -n 4 clang-tidy -p build/test --quiet --extra-arg=-Wno-ignored-optimization-argument

clean:
	rm -rf build

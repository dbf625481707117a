# Thin calls of the CMake presets. Each target installs the packages it lacks first.
JOBS ?= $(shell nproc)
.PHONY: all lib demo test check dll bench install deps format clean

all: lib
lib:
	@cmake --preset release >/dev/null && cmake --build --preset release -j $(JOBS)
demo:
	@scripts/deps.sh build && $(MAKE) -s lib && cmake --build --preset release --target demo && (cd build/release/examples && ./demo)
test:
	@scripts/deps.sh build test && cmake --preset test >/dev/null && cmake --build --preset test -j $(JOBS) && ctest --preset test
check:
	@scripts/deps.sh build test check && scripts/check.sh
dll:
	@scripts/deps.sh windows && cmake --preset windows >/dev/null && cmake --build --preset windows -j $(JOBS)
bench:
	@scripts/deps.sh build bench && cmake --preset bench >/dev/null && cmake --build --preset bench -j $(JOBS) && build/bench/bench/qel_bench
install:
	@scripts/deps.sh build && $(MAKE) -s lib && cmake --install build/release --prefix $(or $(PREFIX),/usr/local)
format:
	@git ls-files '*.h' '*.cpp' '*.c' | xargs clang-format -i
clean:
	rm -rf build

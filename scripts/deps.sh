#!/usr/bin/env bash
# Installs the Debian packages that the named tasks need and this machine lacks, and says which.
# Tasks: build test check bench windows.
set -euo pipefail

declare -A need=(
  [build]="g++ cmake ninja-build ccache"
  [test]="libgtest-dev"
  [check]="clang libomp-dev clang-format clang-tidy binutils g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64"
  [bench]="libbenchmark-dev"
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64"
)

missing=()
for task in "$@"; do
  for pkg in ${need[$task]:-}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages that the named tasks need and this machine lacks, and says which.
# Tasks: build test windows check bench format tidy. This is the project's one list of packages.
set -euo pipefail

declare -A need=(
  [build]="g++ cmake ninja-build ccache"
  [test]="libgtest-dev"
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64"
  [check]="clang libomp-dev binutils python3 pkgconf"
  [bench]="libbenchmark-dev"
  [format]="clang-format"
  [tidy]="clang-tidy"
)
# The deep checks build and run everything.
need[check]="${need[check]} ${need[build]} ${need[test]} ${need[windows]} ${need[format]}"

missing=()
for task in "$@"; do
  [ -n "${need[$task]+set}" ] || { echo "deps.sh: unknown task $task" >&2; exit 2; }
  for pkg in ${need[$task]}; do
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

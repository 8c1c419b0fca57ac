#!/usr/bin/env bash
# Installs what building and testing need, only where it is missing:
#   scripts/install-deps.sh            cmake, g++, make, CLI11, GoogleTest
#   scripts/install-deps.sh programs   only what the programs need (no GoogleTest)
#   scripts/install-deps.sh fuzz   also clang and its fuzzer runtime
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -e /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
[ "${1:-}" = programs ] || [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ "${1:-}" = fuzz ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || need+=(libclang-rt-14-dev)
fi
[ ${#need[@]} -eq 0 ] && exit 0

echo "installing: ${need[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y "${need[@]}"

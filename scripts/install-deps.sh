#!/usr/bin/env bash
# Installs what building and testing need, only where it is missing:
#   scripts/install-deps.sh            cmake, g++, make, CLI11, GoogleTest, a ROM to disassemble,
#                                      the Z80 assemblers of the round-trip and differential tests,
#                                      lintian for the package test,
#                                      a headless browser for the test of the disassembler's page
#   scripts/install-deps.sh programs   only what the programs need (no GoogleTest, no test inputs)
#   scripts/install-deps.sh fuzz   also clang and its fuzzer runtime
#   scripts/install-deps.sh bench  also the disassemblers the bench compares with
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -e /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
if [ "${1:-}" != programs ]; then
  [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  # A real ROM that the disassembler tests read.
  [ -e /usr/share/spectrum-roms/opense.rom ] || need+=(opense-basic)
  # The assemblers that the Zilog translator's round-trip and differential tests compare bytes
  # with; z80asm also brings the example sources those tests translate.
  command -v z80-unknown-coff-as >/dev/null 2>&1 || need+=(binutils-z80)
  command -v pasmo >/dev/null 2>&1 || need+=(pasmo)
  command -v z80asm >/dev/null 2>&1 || need+=(z80asm)
  # The package test checks the .deb with lintian.
  command -v lintian >/dev/null 2>&1 || need+=(lintian)
  # A headless browser, through its WebDriver, for the test of the disassembler's page.
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
  command -v chromedriver >/dev/null 2>&1 || need+=(chromium-driver)
  command -v python3 >/dev/null 2>&1 || need+=(python3)
fi
if [ "${1:-}" = fuzz ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || need+=(libclang-rt-14-dev)
fi
if [ "${1:-}" = bench ]; then
  command -v dz80 >/dev/null 2>&1 || need+=(d52)
  command -v z80dasm >/dev/null 2>&1 || need+=(z80dasm)
fi
[ ${#need[@]} -eq 0 ] && exit 0

echo "installing: ${need[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y "${need[@]}"

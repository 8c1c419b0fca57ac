// Deterministic inputs for the benchmarks: random and generated code images
// for the disassembler, and long sources for both translators. The same seed
// gives the same bytes on every machine (no library distributions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexa::bench {

// A small, fast generator whose results do not depend on the library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // A number from 0 to bound - 1 (bound > 0).
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }

private:
    std::uint64_t state_;
};

// `program` repeated (the last copy cut) to `size` bytes; empty stays empty.
std::string RepeatedTo(const std::string& program, std::size_t size);

// `size` random bytes.
std::string RandomImage(std::size_t size, std::uint64_t seed);

// A 64 KiB image of Z80 code that starts at address 0: subroutines that
// return, built from every straight-line instruction form, with forward
// conditional jumps, conditional returns, loops, calls between subroutines
// (nested well below the analysis' limit of 60), texts, tables and fills
// between the subroutines, and variables in a RAM area at the top of the
// image. Every subroutine is reached from address 0 through the calls, and
// the subroutines fill the image up to the RAM area.
std::string CodeImage(std::uint64_t seed);

// A Zilog-mnemonic source of `lines` lines: instructions, labels, comments,
// directives.
std::string ZilogSource(std::size_t lines, std::uint64_t seed);

// A LOAD-dialect source of `lines` lines.
std::string LoadDialectSource(std::size_t lines, std::uint64_t seed);

}  // namespace vexa::bench

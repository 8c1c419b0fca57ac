// Shared by the fuzz targets: the checks that every run must pass whatever it
// was fed, and the reading of the fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "tests/support/in_memory_run.h"

namespace vexa::fuzz {

// Runs go through the runner that the test suites use.
using testing::RunFunction;
using testing::RunInMemory;
using RunOutcome = testing::RunResult;

// A broken promise of the programs: reported and turned into a crash so that
// the fuzzer keeps the input.
[[noreturn]] inline void Violated(const char* what, const RunOutcome& outcome) {
    std::fprintf(stderr, "violated: %s (status %d)\n--- console ---\n%s\n", what, outcome.status,
                 outcome.console.c_str());
    std::abort();
}

inline void Require(bool holds, const char* what, const RunOutcome& outcome) {
    if (!holds) Violated(what, outcome);
}

// Every line of an output text file ends with CR LF.
inline bool EndsEveryLineWithCrLf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
}

// The number of lines of a text whose lines end with LF, CR LF or a lone CR
// (a last line without a line end counts too).
inline long long CountLines(std::string_view text) {
    long long lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++lines;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++lines;
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
    return lines;
}

inline bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

// A listing shows every byte of the image once, in order, each line at the
// address where the bytes before it end (modulo 64 KiB).
// The start address is the one of the ".LOC" header line (answers may have
// been lost or cut, so it need not be the one the fuzz input chose).
inline bool ListsEveryByte(const std::string& listing, const std::string& image) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t location = listing.find("\t.LOC\t16'");
    if (location == std::string::npos) return false;
    const unsigned start = static_cast<unsigned>(std::stoul(listing.substr(location + 9, 4), nullptr, 16));
    std::size_t next = 0;
    unsigned address = start;
    std::size_t begin = 0;
    while (begin < listing.size()) {
        std::size_t end = listing.find("\r\n", begin);
        if (end == std::string::npos) end = listing.size();
        const std::string_view line(listing.data() + begin, end - begin);
        begin = end + 2;
        if (line.size() < 6 || line[4] != '\t' || !IsHexDigit(line[0])) continue;
        char expected[5];
        std::snprintf(expected, sizeof expected, "%04X", address % 0x10000);
        if (line.substr(0, 4) != expected) return false;
        for (std::size_t i = 5; i + 1 < line.size() && line[i] != '\t'; i += 2, ++next, ++address) {
            if (next >= image.size()) return false;
            const auto byte = static_cast<unsigned char>(image[next]);
            if (line[i] != kDigits[byte >> 4] || line[i + 1] != kDigits[byte & 0xF]) return false;
        }
    }
    return next == image.size();
}

// Reads the fuzz input front to back: a few choices, then the rest.
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(data_) + position_, size_ - position_);
        position_ = size_;
        return rest;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Command-line input: the bytes before the first NUL are the arguments, one
// per line (an argument may hold blanks, as the shell can pass); the bytes
// after it are what standard input holds.
struct CommandLineInput {
    std::vector<std::string> arguments;
    std::string typed;
};

inline CommandLineInput SplitCommandLine(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    const std::string_view line = all.substr(0, nul);
    CommandLineInput input;
    if (nul != std::string_view::npos) input.typed = std::string(all.substr(nul + 1));
    std::size_t begin = 0;
    while (begin <= line.size() && !line.empty()) {
        std::size_t end = line.find('\n', begin);
        if (end == std::string_view::npos) end = line.size();
        input.arguments.emplace_back(line.substr(begin, end - begin));
        begin = end + 1;
    }
    return input;
}

}  // namespace vexa::fuzz

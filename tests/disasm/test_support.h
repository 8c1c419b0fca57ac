// Helpers that drive the disassembler in-process: one instruction through the
// real decoder, or a whole run with strings in and out.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "disasm/run_context.h"

namespace vexa::disasm::testing {

// The processor answers: 'Z' (Z80/NSC800), 'H' (HD64180), 'I' (8080/8085).
struct DecodeSetting {
    char processor = 'Z';
    bool io16 = false;
    bool debuggerMode = false;
    std::uint16_t address = 0x100;
};

struct Decoded {
    int length = 0;
    // The line text with each TAB shown as '|'.
    std::string text;
    std::string console;
};

// Decodes the first instruction of `bytes` as the second pass does (labels,
// no listing), with an empty symbol table.
Decoded DecodeOne(const std::vector<std::uint8_t>& bytes, const DecodeSetting& setting = {});

struct RunResult {
    int status = 0;
    std::string console;
    // The file created by the run ("" when none), and its contents.
    std::string outputName;
    std::string output;
};

// A whole run: the command line is split at blanks into arguments; `image`
// is stored as `imageName`; `input` is what standard input holds.
RunResult RunWhole(const std::string& commandLine, const std::string& image, const std::string& input = {},
                   const std::string& imageName = "PROG.BIN");

// Same, on a file system prepared by the caller.
RunResult RunWhole(const std::string& commandLine, MemoryFileSystem& files, const std::string& input = {});

std::string Bytes(const std::vector<std::uint8_t>& bytes);
// Splits a text into lines at CR LF (the last line has none when the text ends with one).
std::vector<std::string> Lines(const std::string& text);

}  // namespace vexa::disasm::testing

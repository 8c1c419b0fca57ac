// Drives the disassembler's parts for its tests: one instruction through the
// real decoder and speller, and whole runs on an image through the shared
// in-memory runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disasm/processor.h"
#include "disasm/run_options.h"
#include "tests/support/in_memory_run.h"
#include "tests/support/output_lines.h"

namespace vexa::disasm::testing {

using vexa::testing::Lines;
using vexa::testing::RunResult;

// The processor answers: 'Z' (Z80/NSC800), 'H' (HD64180), 'I' (8080/8085).
struct DecodeSetting {
    char processor = 'Z';
    bool io16 = false;
    bool debuggerMode = false;
    std::uint16_t address = 0x100;
};

ProcessorSetting SettingOf(const DecodeSetting& setting);
// The address after an instruction that starts a run at `address`: 65536
// after the byte at 16'FFFF.
std::uint32_t PositionAfter(std::uint16_t address, int length);

struct DecodedLine {
    int length = 0;
    // The line text with each TAB shown as '|'.
    std::string text;
    std::string console;
};

// Decodes the first instruction of `bytes` as the second pass does (labels,
// no listing), with an empty symbol table.
DecodedLine DecodeOne(const std::vector<std::uint8_t>& bytes, const DecodeSetting& setting = {});

// A whole run: the command line is split at blanks into arguments; `image`
// is stored as `imageName`; `input` is what standard input holds.
RunResult RunImage(const std::string& commandLine, const std::string& image, const std::string& input = {},
                   const std::string& imageName = "PROG.BIN");
// Same, on a file system prepared by the caller.
RunResult RunImage(const std::string& commandLine, MemoryFileSystem& files, const std::string& input = {});

std::string Bytes(const std::vector<std::uint8_t>& bytes);

// The output from the line after the ".LOC" of the header, with TABs as '|'
// and without carriage returns.
std::string Body(const std::string& output);

}  // namespace vexa::disasm::testing

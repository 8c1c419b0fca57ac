// The whole disassembler run, strings in and strings out.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "disasm/run_options.h"

namespace vexa::disasm {

// Arguments without the program name; returns the exit status.
int RunDisassembler(const std::vector<std::string>& arguments, Console& console, FileSystem& files);

}  // namespace vexa::disasm

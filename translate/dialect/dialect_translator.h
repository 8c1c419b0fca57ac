// Z80_NUMO: translates VEXA source written in the LOAD dialect into the MOVE
// dialect, line by line and in place.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "translate/frame/unix_command_line.h"

namespace vexa {

// A whole run; returns the exit status.
int RunDialectTranslator(const std::vector<std::string>& arguments, Console& console, FileSystem& files);
// A run from the Unix-style command line.
int RunDialectTranslator(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files);

// The program with both command lines.
extern const TranslatorProgram dialectProgram;

}  // namespace vexa

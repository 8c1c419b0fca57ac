// Z80_NUMO: translates VEXA source written in the LOAD dialect into the MOVE
// dialect, line by line and in place.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"

namespace vexa {

// A whole run; returns the exit status.
int RunDialectTranslator(const std::vector<std::string>& arguments, Console& console, FileSystem& files);

}  // namespace vexa

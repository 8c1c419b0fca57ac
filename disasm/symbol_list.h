// The symbol list after the second pass: the definitions of the used
// symbols that no label line defines.
#pragma once

#include <string_view>

#include "common/text_file.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

// Each line starts with `indent` (the listing's empty columns).
void WriteSymbolList(const SymbolTable& symbols, ImageBounds image, std::string_view indent, TextWriter& out);

}  // namespace vexa::disasm

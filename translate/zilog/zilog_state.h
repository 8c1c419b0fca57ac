// What the Zilog translation keeps from one line to the next, and the
// notation its operands are read in.
#pragma once

#include <string>
#include <vector>

#include "operands.h"
#include "translate/frame/vexa_notation.h"

namespace vexa::zilog {

struct ZilogState {
    // Opened by the first listing control line.
    ListingSections listing;
    // Position of the colon that ends the label of the current line; 0 when
    // the line has no label (or it has been written already).
    int labelColon = 0;
    Notation notation = Notation::Zilog;
    // The blocks that a later ENDM ends: macro definitions, and the repeat
    // blocks that VEXA has no form for.
    enum class Block { Macro, Repeat };
    std::vector<Block> openBlocks;
    // The parameters of the macro whose body is being translated, upper
    // case; empty outside a macro body.
    std::vector<std::string> macroParameters;
};

}  // namespace vexa::zilog

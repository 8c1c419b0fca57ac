// What the Zilog translation keeps from one line to the next, and the
// notation its operands are read in.
#pragma once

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
};

}  // namespace vexa::zilog

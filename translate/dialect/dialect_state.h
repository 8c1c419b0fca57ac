// What the LOAD dialect translation keeps from line to line, its scanner
// and the errors of its statements.
#pragma once

#include "translate/frame/source_line.h"
#include "translate/frame/vexa_notation.h"

namespace vexa::dialect {

// The scanner of this dialect: names may begin with "?" or "_", 1$ and 12$
// are local labels, a quote carries exactly one character, and a blank always
// ends an operand.
constexpr ScannerOptions dialectScanner{
    .extendedNames = true,
    .singleCharacterQuotes = true,
    .blankAlwaysEndsOperand = true,
};

struct DialectState {
    // Opened by the first listing directive.
    ListingSections listing;
};

// Errors of the statement translation.
constexpr int kLocalLabelWithoutColon = 11;
constexpr int kCommaExpected = 42;

}  // namespace vexa::dialect

// A check of the labels in a disassembler output (source or listing), made
// from the text alone: every symbol an operand uses is defined, no label is
// defined twice, and every label stands at the address (or equates to the
// value) that its digits name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa::testing {

struct LabelFindings {
    // Symbols used in operands that nothing in the file defines, each once.
    std::vector<std::string> undefined;
    // Labels defined more than once, each once.
    std::vector<std::string> duplicated;
    // "LABEL at 16'ADDR" (or "LABEL = 16'VALUE") where a label line or an
    // equate names another value than the label's digits.
    std::vector<std::string> misplaced;

    bool Empty() const { return undefined.empty() && duplicated.empty() && misplaced.empty(); }
    // All findings, one per line; empty when there are none.
    std::string Describe() const;
};

LabelFindings CheckLabels(std::string_view output);

}  // namespace vexa::testing

// The label text of a symbol entry, returned as a value: "A_12", "T_1234",
// "O_5", or in the debugger mode the plain number ("16'12", "(-16'5)").
#pragma once

#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "disasm/hex_digits.h"
#include "disasm/reference.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

// Numbers: the debugger mode's plain values instead of labels.
enum class LabelStyle : std::uint8_t { Symbolic, Numbers };

struct Label {
    std::string_view prefix;
    HexDigits digits;
    std::string_view closing;

    void AppendTo(BoundedText& text) const {
        text += prefix;
        text += digits.View();
        text += closing;
    }
    std::string Text() const {
        std::string text(prefix);
        text += digits.View();
        text += closing;
        return text;
    }
};

// The prefix of the entry's label text ("A_", "T_", "O_" ...), without the
// user's names.
std::string_view LabelPrefixOf(const SymbolEntry& entry, SymbolClass symbolClass);
// Address entries read "T_" when the value points into the image, else "I_"
// for an immediate, "V_" for a variable (always four digits when above 16'FF),
// "A_" for a jump target.
Label LabelOf(const SymbolEntry& entry, SymbolClass symbolClass, LabelStyle style);
// The same, with the user's name (when there is one for the entry's value)
// in place of an "A_" or "T_" label, outside the image also of a "V_" or
// "I_" label, and of a port's "P_" label.
Label LabelOf(const SymbolTable& table, const SymbolEntry& entry, SymbolClass symbolClass, LabelStyle style);

}  // namespace vexa::disasm

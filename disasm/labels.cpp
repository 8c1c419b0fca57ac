#include "disasm/labels.h"

namespace vexa::disasm {

namespace {

constexpr std::string_view kPrefixes[kSymbolClassCount] = {"A_", "O_", "I_", "P_"};
constexpr std::uint32_t kTopOfMemory = 65536;

}  // namespace

std::string_view LabelPrefixOf(const SymbolEntry& entry, SymbolClass symbolClass) {
    if (symbolClass == SymbolClass::Address) {
        if ((entry.marks & MarkInImage) != 0) return "T_";
        if ((entry.kind & KindImmediate) != 0) return "I_";
        if ((entry.kind & KindVariable) != 0) return "V_";
    }
    return kPrefixes[static_cast<int>(symbolClass)];
}

Label LabelOf(const SymbolEntry& entry, SymbolClass symbolClass, LabelStyle style) {
    const std::string_view prefix = LabelPrefixOf(entry, symbolClass);
    int bytes = entry.width / 8;
    if (bytes == 0) bytes = 1;
    // A variable may be read as a word: its label shows four digits above 16'FF.
    if (prefix == "V_") bytes = 2;
    // Label texts show 16 bits, also for the end of an image at the top of memory.
    const std::uint32_t value = entry.value & 0xFFFF;
    if (bytes == 2 && (value >> 8) == 0) bytes = 1;
    const Digits digits = bytes == 1 ? Digits::UpToTwo : Digits::UpToFour;
    if (style == LabelStyle::Symbolic) return {prefix, Hex(value, digits), {}};
    if (symbolClass == SymbolClass::Offset && bytes == 1 && (value & 0x80) != 0) {
        return {"(-16'", Hex(kTopOfMemory - (value | 0xFF00), Digits::UpToTwo), ")"};
    }
    if (symbolClass == SymbolClass::Offset && bytes == 2 && (value & 0x8000) != 0) {
        return {"(-16'", Hex(kTopOfMemory - value, Digits::UpToFour), ")"};
    }
    return {"16'", Hex(value, digits), {}};
}

Label LabelOf(const SymbolTable& table, const SymbolEntry& entry, SymbolClass symbolClass, LabelStyle style) {
    const Label label = LabelOf(entry, symbolClass, style);
    if (style != LabelStyle::Symbolic || !table.HasUserNames()) return label;
    std::string_view name;
    if (symbolClass == SymbolClass::Port) {
        name = table.PortName(entry.value);
    } else if (symbolClass == SymbolClass::Address) {
        // A place in the image is defined by its label line, which a variable
        // or a number there does not name; outside the image one name stands
        // for all of them.
        const bool placeLabel = label.prefix == "A_" || label.prefix == "T_";
        name = placeLabel ? table.UserName(entry.value) : table.OutsideName(entry.value);
    }
    if (name.empty()) return label;
    return {name, {}, {}};
}

}  // namespace vexa::disasm

#include "disasm/symbol_list.h"

#include "disasm/hex_digits.h"
#include "disasm/labels.h"

namespace vexa::disasm {

namespace {

class SymbolListWriter {
public:
    SymbolListWriter(const SymbolTable& symbols, ImageBounds image, std::string_view indent, TextWriter& out)
        : table_(symbols), image_(image), indent_(indent), out_(out) {}

    void Write();

private:
    void WriteLabel(const Label& label) {
        out_.Write(label.prefix);
        out_.Write(label.digits.View());
        out_.Write(label.closing);
    }
    void WriteEquate(const Label& label) { WriteEquate(label, label.digits.View()); }
    void WriteEquate(const Label& label, std::string_view digits) {
        out_.Write(indent_);
        WriteLabel(label);
        out_.Write("\t=\t16'");
        out_.WriteLine(digits);
    }
    void WritePositionLine(std::uint32_t address) {
        out_.Write(indent_);
        out_.Write("\t.LOC\t16'");
        out_.WriteLine(Hex(address, Digits::UpToFour).View());
    }
    Label AddressLabel(const SymbolEntry& entry) const {
        return LabelOf(table_, entry, SymbolClass::Address, LabelStyle::Symbolic);
    }
    // Whether an entry of the value (of that kind, when one is given) is used.
    bool UsedAt(SymbolClass cls, std::uint32_t value, std::uint8_t kind = 0) const;
    bool HasLabelLine(std::uint32_t value) const;
    bool IsOutsideTarget(const SymbolEntry& entry) const {
        return (entry.marks & MarkTransferUsed) != 0 && (entry.kind & KindTransfer) != 0 && !image_.Holds(entry.value);
    }
    // Whether a used variable's storage line stands at the value.
    bool IsVariable(std::uint32_t value) const;
    // Whether the value is a place outside the image that the user named:
    // its one name is defined by a storage line, else a located label, else
    // an equate.
    bool IsNamedOutside(std::uint32_t value) const { return !table_.OutsideName(value).empty(); }
    void WriteEquates(SymbolClass cls, bool signedValues);
    void WriteAddressEquates();
    void WriteVariables();
    void WriteOutsideTargets();
    void WriteUndefinedLabels();

    const SymbolTable& table_;
    ImageBounds image_;
    std::string_view indent_;
    TextWriter& out_;
};

bool SymbolListWriter::UsedAt(SymbolClass cls, std::uint32_t value, std::uint8_t kind) const {
    for (int e = table_.FirstAt(cls, value); e != kNoEntry && table_.Entry(e).value == value; e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.marks & MarkUsed) != 0 && (kind == 0 || (entry.kind & kind) != 0)) return true;
    }
    return false;
}

bool SymbolListWriter::IsVariable(std::uint32_t value) const {
    for (int e = table_.FirstAt(SymbolClass::Address, value); e != kNoEntry && table_.Entry(e).value == value;
         e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.marks & MarkUsed) != 0 && (entry.kind & KindVariable) != 0) return true;
    }
    return false;
}

bool SymbolListWriter::HasLabelLine(std::uint32_t value) const {
    for (int e = table_.FirstAt(SymbolClass::Address, value); e != kNoEntry && table_.Entry(e).value == value;
         e = table_.Entry(e).next) {
        if ((table_.Entry(e).marks & MarkLabelLine) != 0) return true;
    }
    return false;
}

void SymbolListWriter::WriteEquates(SymbolClass cls, bool signedValues) {
    for (int e = table_.First(cls); e != kNoEntry; e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.marks & MarkUsed) == 0) continue;
        const Label label = LabelOf(table_, entry, cls, LabelStyle::Symbolic);
        if (!signedValues) {
            // A name of the user's (a port's) shows no digits of its own.
            WriteEquate(label, label.digits.View().empty() ? Hex(entry.value, Digits::UpToTwo).View() : label.digits.View());
            continue;
        }
        out_.Write(indent_);
        WriteLabel(label);
        out_.Write("\t=\t");
        const int width = entry.width == 0 ? 1 : entry.width;
        std::uint32_t magnitude = entry.value;
        if (width <= 8 && ((entry.value >> (width - 1)) & 1) != 0) {
            out_.Write('-');
            magnitude = (1u << width) - entry.value;
        }
        out_.Write("16'");
        out_.WriteLine(Hex(magnitude, width < 16 ? Digits::UpToTwo : Digits::UpToFour).View());
    }
}

// Equates for the 16-bit immediates that do not point into the image.
void SymbolListWriter::WriteAddressEquates() {
    for (int e = table_.First(SymbolClass::Address); e != kNoEntry; e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.marks & MarkUsed) == 0 || (entry.kind & KindImmediate) == 0 || (entry.marks & MarkInImage) != 0) continue;
        if (IsNamedOutside(entry.value)) {
            // Defined here only when no storage line or located label defines it.
            if (IsVariable(entry.value) || UsedAt(SymbolClass::Address, entry.value, KindTransfer)) continue;
            WriteEquate(AddressLabel(entry), Hex(entry.value, Digits::UpToFour).View());
            continue;
        }
        // A value below 16'100 has the label text of the 8-bit immediate with
        // that value, which may already have its equate.
        if (UsedAt(SymbolClass::Immediate, entry.value)) continue;
        WriteEquate(AddressLabel(entry));
    }
}

// Storage for the variables; consecutive ones share a position line.
void SymbolListWriter::WriteVariables() {
    bool positioned = false;
    std::uint32_t position = 0;
    bool labelled = false;
    std::uint32_t labelledValue = 0;
    for (int e = table_.First(SymbolClass::Address); e != kNoEntry; e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.marks & MarkUsed) == 0 || (entry.kind & KindVariable) == 0) continue;
        if (!positioned || entry.value != position) {
            WritePositionLine(entry.value);
            position = entry.value;
            positioned = true;
        }
        out_.Write(indent_);
        // A variable read both as a byte and as a word has two entries with
        // one label text: only the first storage line defines it.
        if (!labelled || entry.value != labelledValue) {
            WriteLabel(AddressLabel(entry));
            out_.Write(':');
            labelled = true;
            labelledValue = entry.value;
        }
        out_.Write('\t');
        if (entry.width == 8) {
            out_.Write(".BLK.8");
            position = (position + 1) & 0xFFFF;
        } else {
            out_.Write(".BLK.16");
            position = (position + 2) & 0xFFFF;
        }
        out_.WriteLine("\t1");
    }
}

// Located labels for the jump and call targets outside the image.
void SymbolListWriter::WriteOutsideTargets() {
    bool any = false;
    std::uint32_t previous = 0;
    for (int e = table_.First(SymbolClass::Address); e != kNoEntry; e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if (!IsOutsideTarget(entry)) continue;
        if (any && entry.value == previous) continue;
        // A named place that is also a variable is defined by its storage line.
        if (IsNamedOutside(entry.value) && IsVariable(entry.value)) continue;
        // An image that runs past 16'FFFF wraps to 16'0: its bytes there lie
        // outside the bounds, and a place of it may already have its label line.
        if (HasLabelLine(entry.value)) continue;
        any = true;
        previous = entry.value;
        WritePositionLine(entry.value);
        out_.Write(indent_);
        WriteLabel(AddressLabel(entry));
        out_.WriteLine(":");
    }
}

// Equates for the "A_" and "T_" labels that operands of the second pass used
// and that no label line and no located label defines: targets inside an
// instruction or a data area, and a second label at an address whose label
// line shows the other one. Without them the output would not assemble.
void SymbolListWriter::WriteUndefinedLabels() {
    constexpr std::string_view kPrefixes[] = {"A_", "T_"};
    bool any = false;
    int e = table_.First(SymbolClass::Address);
    while (e != kNoEntry) {
        // The entries of one value stand together; their labels differ only in the prefix.
        const std::uint32_t value = table_.Entry(e).value;
        bool used[2] = {false, false};
        bool defined[2] = {false, false};
        int example[2] = {kNoEntry, kNoEntry};
        for (; e != kNoEntry && table_.Entry(e).value == value; e = table_.Entry(e).next) {
            const SymbolEntry& entry = table_.Entry(e);
            const std::string_view prefix = LabelPrefixOf(entry, SymbolClass::Address);
            for (int p = 0; p < 2; ++p) {
                if (prefix != kPrefixes[p]) continue;
                // Path ends are marked used but no operand names them.
                if ((entry.marks & MarkUsed) != 0 && entry.kind != KindPathEnd) {
                    used[p] = true;
                    example[p] = e;
                }
                if ((entry.marks & MarkLabelLine) != 0 || IsOutsideTarget(entry)) defined[p] = true;
            }
        }
        // Under a name of the user's the two are one label.
        if (!table_.UserName(value).empty()) {
            used[0] = used[0] || used[1];
            defined[0] = defined[0] || defined[1];
            if (example[0] == kNoEntry) example[0] = example[1];
            used[1] = false;
        }
        for (int p = 0; p < 2; ++p) {
            if (!used[p] || defined[p]) continue;
            if (!any) out_.WriteLine();
            any = true;
            WriteEquate(AddressLabel(table_.Entry(example[p])), Hex(value & 0xFFFF, Digits::UpToFour).View());
        }
    }
}

void SymbolListWriter::Write() {
    out_.WriteLine();
    // Where the equates of a fifth, always empty, class once stood: the
    // blank line stays, so that the output stays as it was.
    out_.WriteLine();
    WriteEquates(SymbolClass::Offset, true);
    out_.WriteLine();
    WriteEquates(SymbolClass::Immediate, false);
    out_.WriteLine();
    WriteEquates(SymbolClass::Port, false);
    out_.WriteLine();
    WriteAddressEquates();
    out_.WriteLine();
    WriteVariables();
    out_.WriteLine();
    WriteOutsideTargets();
    WriteUndefinedLabels();
}

}  // namespace

void WriteSymbolList(const SymbolTable& symbols, ImageBounds image, std::string_view indent, TextWriter& out) {
    SymbolListWriter(symbols, image, indent, out).Write();
}

}  // namespace vexa::disasm

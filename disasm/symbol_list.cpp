#include "disasm/symbol_list.h"

#include <string>

#include "disasm/line_output.h"
#include "disasm/run_context.h"

namespace vexa::disasm {

namespace {

constexpr char kTab = '\t';

void WritePositionLine(RunContext& run, std::uint32_t address) {
    TextWriter& out = *run.output;
    out.Write(run.options.indent.View());
    out.Write("\t.LOC\t16'");
    out.WriteLine(HexText(run, address, -2).View());
}

bool UsedAt(const SymbolTable& table, SymbolClass cls, std::uint32_t value) {
    for (int e = table.FirstAt(cls, value); e != kNoEntry && table.Entry(e).value == value; e = table.Entry(e).next) {
        if ((table.Entry(e).marks & MarkUsed) != 0) return true;
    }
    return false;
}

// Equates for the 16-bit immediates that do not point into the image.
void WriteAddressEquates(RunContext& run) {
    SymbolTable& table = run.symbols;
    TextWriter& out = *run.output;
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        const SymbolEntry& entry = table.Entry(e);
        if ((entry.marks & MarkUsed) == 0 || (entry.kind & KindImmediate) == 0 || (entry.marks & MarkInImage) != 0) continue;
        // A value below 16'100 has the label text of the 8-bit immediate with
        // that value, which may already have its equate.
        if (UsedAt(table, SymbolClass::Immediate, entry.value)) continue;
        table.currentEntry = e;
        FormatLabel(run, SymbolClass::Address);
        out.Write(run.options.indent.View());
        out.Write(table.labelText.View());
        out.Write("\t=\t16'");
        out.WriteLine(run.hexText.View());
    }
}

// Storage for the variables; consecutive ones share a position line.
void WriteVariables(RunContext& run) {
    SymbolTable& table = run.symbols;
    TextWriter& out = *run.output;
    bool positioned = false;
    std::uint32_t position = 0;
    bool labelled = false;
    std::uint32_t labelledValue = 0;
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        const SymbolEntry& entry = table.Entry(e);
        if ((entry.marks & MarkUsed) == 0 || (entry.kind & KindVariable) == 0) continue;
        if (!positioned || entry.value != position) {
            WritePositionLine(run, entry.value);
            position = entry.value;
            positioned = true;
        }
        table.currentEntry = e;
        FormatLabel(run, SymbolClass::Address);
        out.Write(run.options.indent.View());
        // A variable read both as a byte and as a word has two entries with
        // one label text: only the first storage line defines it.
        if (!labelled || entry.value != labelledValue) {
            out.Write(table.labelText.View());
            out.Write(':');
            labelled = true;
            labelledValue = entry.value;
        }
        out.Write('\t');
        if (entry.width == 8) {
            out.Write(".BLK.8");
            position = (position + 1) & 0xFFFF;
        } else if (entry.width == 16) {
            out.Write(".BLK.16");
            position = (position + 2) & 0xFFFF;
        } else {
            out.Write(".BLK.?");
        }
        out.WriteLine("\t1");
    }
}

bool IsOutsideTarget(const SymbolEntry& entry, const RunOptions& options) {
    return (entry.marks & MarkTransferUsed) != 0 && (entry.kind & KindTransfer) != 0 &&
           (entry.value < options.startAddress || entry.value >= options.endAddress);
}

// Located labels for the jump and call targets outside the image.
void WriteOutsideTargets(RunContext& run) {
    SymbolTable& table = run.symbols;
    const RunOptions& options = run.options;
    TextWriter& out = *run.output;
    bool any = false;
    std::uint32_t previous = 0;
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        const SymbolEntry& entry = table.Entry(e);
        if (!IsOutsideTarget(entry, options)) continue;
        if (any && entry.value == previous) continue;
        any = true;
        previous = entry.value;
        WritePositionLine(run, entry.value);
        table.currentEntry = e;
        FormatLabel(run, SymbolClass::Address);
        out.Write(options.indent.View());
        out.Write(table.labelText.View());
        out.WriteLine(":");
    }
}

// Equates for the "A_" and "T_" labels that operands of the second pass used
// and that no label line and no located label defines: targets inside an
// instruction or a data area, and a second label at an address whose label
// line shows the other one. Without them the output would not assemble.
void WriteUndefinedLabels(RunContext& run) {
    SymbolTable& table = run.symbols;
    const RunOptions& options = run.options;
    TextWriter& out = *run.output;
    constexpr std::string_view kPrefixes[] = {"A_", "T_"};
    bool any = false;
    int e = table.First(SymbolClass::Address);
    while (e != kNoEntry) {
        // The entries of one value stand together; their labels differ only in the prefix.
        const std::uint32_t value = table.Entry(e).value;
        bool used[2] = {false, false};
        bool defined[2] = {false, false};
        int example[2] = {kNoEntry, kNoEntry};
        for (; e != kNoEntry && table.Entry(e).value == value; e = table.Entry(e).next) {
            const SymbolEntry& entry = table.Entry(e);
            table.currentEntry = e;
            const std::string_view prefix = FormatLabel(run, SymbolClass::Address).View().substr(0, 2);
            for (int p = 0; p < 2; ++p) {
                if (prefix != kPrefixes[p]) continue;
                // Path ends are marked used but no operand names them.
                if ((entry.marks & MarkUsed) != 0 && entry.kind != KindPathEnd) {
                    used[p] = true;
                    example[p] = e;
                }
                if ((entry.marks & MarkLabelLine) != 0 || IsOutsideTarget(entry, options)) defined[p] = true;
            }
        }
        for (int p = 0; p < 2; ++p) {
            if (!used[p] || defined[p]) continue;
            if (!any) out.WriteLine();
            any = true;
            table.currentEntry = example[p];
            FormatLabel(run, SymbolClass::Address);
            out.Write(options.indent.View());
            out.Write(table.labelText.View());
            out.Write("\t=\t16'");
            out.WriteLine(run.hexText.View());
        }
    }
}

}  // namespace

void WriteEquates(RunContext& run, SymbolClass cls, bool signedValues) {
    SymbolTable& table = run.symbols;
    TextWriter& out = *run.output;
    for (int e = table.First(cls); e != kNoEntry; e = table.Entry(e).next) {
        const SymbolEntry& entry = table.Entry(e);
        if ((entry.marks & MarkUsed) == 0) continue;
        table.currentEntry = e;
        FormatLabel(run, cls);
        out.Write(run.options.indent.View());
        out.Write(table.labelText.View());
        out.Write(kTab);
        out.Write('=');
        out.Write(kTab);
        if (!signedValues) {
            out.Write("16'");
            out.WriteLine(run.hexText.View());
            continue;
        }
        const int width = entry.width == 0 ? 1 : entry.width;
        std::uint32_t magnitude = entry.value;
        if (width <= 8 && ((entry.value >> (width - 1)) & 1) != 0) {
            out.Write('-');
            magnitude = (1u << width) - entry.value;
        }
        out.Write("16'");
        out.WriteLine(HexText(run, magnitude, width < 16 ? -1 : -2).View());
    }
}

void WriteSymbolList(RunContext& run) {
    TextWriter& out = *run.output;
    out.WriteLine();
    WriteEquates(run, SymbolClass::Spare, false);
    out.WriteLine();
    WriteEquates(run, SymbolClass::Offset, true);
    out.WriteLine();
    WriteEquates(run, SymbolClass::Immediate, false);
    out.WriteLine();
    WriteEquates(run, SymbolClass::Port, false);
    out.WriteLine();
    WriteAddressEquates(run);
    out.WriteLine();
    WriteVariables(run);
    out.WriteLine();
    WriteOutsideTargets(run);
    WriteUndefinedLabels(run);
}

}  // namespace vexa::disasm

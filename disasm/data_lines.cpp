#include "disasm/data_lines.h"

#include "disasm/line_output.h"
#include "disasm/run_context.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

namespace {

constexpr int kMaxDataBytes = 8;
constexpr std::uint8_t kDoubleQuote = 34;
constexpr std::uint8_t kLessThan = 60;

// Bytes written as characters: the printable ones, without the double quote.
bool IsPrintableByte(std::uint8_t b) { return b >= 32 && b <= 126 && b != kDoubleQuote; }
// Bytes that stand inside a string: the printable ones without "<", which starts an escape.
bool IsTextByte(std::uint8_t b) { return IsPrintableByte(b) && b != kLessThan; }

// The line may take another byte: still inside the area, no "T_" label at
// the next address, and room left.
bool MayTakeAnother(RunContext& run, int count) {
    return PositionAfter(run) < run.areas.At(run.areas.currentArea).end && !HasLabelAt(run, false) &&
           count < kMaxDataBytes;
}

}  // namespace

void WriteDataLine(RunContext& run) {
    WriteLabelLine(run, false);
    LineRecord& line = run.line;
    ReadByte(run);
    const std::uint8_t first = run.reader.currentByte;
    int count = 1;

    if (IsTextByte(first)) {
        line.mnemonic = ".ASCII";
        line.operand1 = "\"";
        line.operand1 += static_cast<char>(first);
        while (MayTakeAnother(run, count)) {
            ReadByte(run);
            ++count;
            const std::uint8_t b = run.reader.currentByte;
            if (IsTextByte(b)) {
                line.operand1 += static_cast<char>(b);
                continue;
            }
            // An escaped byte closes the string and the line.
            line.operand1 += "<16'";
            line.operand1 += HexText(run, b, -1).View();
            line.operand1 += ">\"";
            return;
        }
        line.operand1 += '"';
        return;
    }

    line.mnemonic = ".8";
    line.operand1 = "16'";
    line.operand1 += HexText(run, first, -1).View();
    bool allEqual = true;
    while (MayTakeAnother(run, count)) {
        ReadByte(run);
        ++count;
        const std::uint8_t b = run.reader.currentByte;
        if (IsPrintableByte(b)) {
            line.operand1 += ",\"";
            line.operand1 += static_cast<char>(b);
            line.operand1 += '"';
        } else {
            line.operand1 += ",16'";
            line.operand1 += HexText(run, b, -1).View();
        }
        if (b != first) allEqual = false;
    }
    if (allEqual) {
        line.mnemonic = ".FILL.8";
        line.operand1 = "16'";
        line.operand1 += HexText(run, static_cast<std::uint32_t>(count), -1).View();
        line.operand1 += ",16'";
        line.operand1 += HexText(run, first, -1).View();
    }
}

}  // namespace vexa::disasm

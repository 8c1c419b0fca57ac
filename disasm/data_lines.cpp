#include "disasm/data_lines.h"

#include "disasm/hex_digits.h"

namespace vexa::disasm {

namespace {

constexpr std::uint8_t kDoubleQuote = 34;
constexpr std::uint8_t kLessThan = 60;

// Bytes written as characters: the printable ones, without the double quote.
bool IsPrintableByte(std::uint8_t b) { return b >= 32 && b <= 126 && b != kDoubleQuote; }
// Bytes that stand inside a string: the printable ones without "<", which starts an escape.
bool IsTextByte(std::uint8_t b) { return IsPrintableByte(b) && b != kLessThan; }

}  // namespace

DataLine BuildDataLine(std::span<const std::uint8_t> bytes, int limit, DataForm form) {
    DataLine line;
    const std::uint8_t first = bytes[0];
    int count = 1;

    if (form == DataForm::Text && !IsTextByte(first)) {
        line.mnemonic = ".ASCII";
        line.operand = "\"<16'";
        line.operand += Hex(first, Digits::UpToTwo).View();
        line.operand += ">\"";
        line.length = 1;
        return line;
    }
    if (IsTextByte(first)) {
        line.mnemonic = ".ASCII";
        line.operand = "\"";
        line.operand += static_cast<char>(first);
        while (count < limit) {
            const std::uint8_t b = bytes[static_cast<std::size_t>(count++)];
            if (IsTextByte(b)) {
                line.operand += static_cast<char>(b);
                continue;
            }
            // An escaped byte closes the string and the line.
            line.operand += "<16'";
            line.operand += Hex(b, Digits::UpToTwo).View();
            line.operand += ">\"";
            line.length = count;
            return line;
        }
        line.operand += '"';
        line.length = count;
        return line;
    }

    line.mnemonic = ".8";
    line.operand = "16'";
    line.operand += Hex(first, Digits::UpToTwo).View();
    bool allEqual = true;
    while (count < limit) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(count++)];
        if (IsPrintableByte(b)) {
            line.operand += ",\"";
            line.operand += static_cast<char>(b);
            line.operand += '"';
        } else {
            line.operand += ",16'";
            line.operand += Hex(b, Digits::UpToTwo).View();
        }
        if (b != first) allEqual = false;
    }
    if (allEqual) {
        line.mnemonic = ".FILL.8";
        line.operand = "16'";
        line.operand += Hex(static_cast<std::uint8_t>(count), Digits::UpToTwo).View();
        line.operand += ",16'";
        line.operand += Hex(first, Digits::UpToTwo).View();
    }
    line.length = count;
    return line;
}

}  // namespace vexa::disasm

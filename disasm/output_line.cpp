#include "disasm/output_line.h"

#include <algorithm>

#include "disasm/hex_digits.h"

namespace vexa::disasm {

namespace {

constexpr char kTab = '\t';
// Code bytes that fit in front of the first tab stop, and in the column.
constexpr int kBytesBeforeStop = 4;

}  // namespace

void AssembleLine(const LineRecord& record, bool listing, BoundedText& text) {
    text.Clear();
    if (listing) {
        text += Hex(record.address, Digits::Four).View();
        text += kTab;
        const int shown = std::min(record.byteCount, LineRecord::kMaxTableBytes);
        for (int i = 0; i < shown; ++i) text += Hex(record.codeBytes[static_cast<std::size_t>(i)], Digits::Two).View();
        if (record.byteCount < kBytesBeforeStop) text += kTab;
        if (record.byteCount < LineRecord::kMaxBytes) text += kTab;
    }
    text += kTab;
    text += record.mnemonic;
    if (!record.condition.empty()) {
        text += ',';
        text += record.condition;
    }
    if (!record.operand1.Empty()) {
        text += kTab;
        text += record.operand1.View();
    }
    if (!record.operand2.Empty()) {
        text += ',';
        text += record.operand2.View();
    }
    if (!record.comment.Empty()) {
        text += kTab;
        text += "; ";
        text += record.comment.View();
    }
}

}  // namespace vexa::disasm

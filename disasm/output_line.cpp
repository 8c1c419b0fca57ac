#include "disasm/output_line.h"

#include <algorithm>
#include <string>

#include "disasm/hex_digits.h"

namespace vexa::disasm {

namespace {

constexpr char kTab = '\t';
// Code bytes that fit in front of the first tab stop, and in the column.
constexpr int kBytesBeforeStop = 4;
// The address, the code bytes and the tabs of a listing, and the tabs and
// separators between the fields.
constexpr std::size_t kListingColumns = 4 + 1 + 2 * LineRecord::kMaxLineBytes + 2;
constexpr std::size_t kSeparators = 8;

char* PutHexByte(char* at, std::uint8_t value) {
    at[0] = kHexDigits[value >> 4];
    at[1] = kHexDigits[value & 0xF];
    return at + 2;
}

std::size_t MaxLength(const LineRecord& record) {
    return kListingColumns + kSeparators + record.fieldsText.size() + record.mnemonic.size() +
           record.condition.size() + record.operand1.View().size() + record.operand2.View().size() +
           record.comment.View().size();
}

// Writes the fields from `at` on; returns the end of what it wrote.
char* PutFields(const LineRecord& record, char* at) {
    if (!record.fieldsText.empty()) {
        at = CopyText(at, record.fieldsText);
    } else {
        *at++ = kTab;
        at = CopyText(at, record.mnemonic);
        if (!record.condition.empty()) {
            *at++ = ',';
            at = CopyText(at, record.condition);
        }
        if (!record.operand1.Empty()) {
            *at++ = kTab;
            at = CopyText(at, record.operand1.View());
        }
        if (!record.operand2.Empty()) {
            *at++ = ',';
            at = CopyText(at, record.operand2.View());
        }
    }
    if (!record.comment.Empty()) {
        *at++ = kTab;
        *at++ = ';';
        *at++ = ' ';
        at = CopyText(at, record.comment.View());
    }
    return at;
}

// Writes the line from `at` on; returns the end of what it wrote.
char* PutLine(const LineRecord& record, bool listing, char* at) {
    if (listing) {
        at = PutHexByte(at, static_cast<std::uint8_t>(record.address >> 8));
        at = PutHexByte(at, static_cast<std::uint8_t>(record.address));
        *at++ = kTab;
        const int shown = std::min(record.byteCount, LineRecord::kMaxLineBytes);
        for (int i = 0; i < shown; ++i) at = PutHexByte(at, record.codeBytes[static_cast<std::size_t>(i)]);
        if (record.byteCount < kBytesBeforeStop) *at++ = kTab;
        if (record.byteCount < LineRecord::kMaxBytes) *at++ = kTab;
    }
    return PutFields(record, at);
}

}  // namespace

void AssembleLine(const LineRecord& record, bool listing, BoundedText& text) {
    std::string line(MaxLength(record), '\0');
    line.resize(static_cast<std::size_t>(PutLine(record, listing, line.data()) - line.data()));
    text = line;
}

std::string FieldsText(const LineRecord& record) {
    std::string fields(MaxLength(record), '\0');
    fields.resize(static_cast<std::size_t>(PutFields(record, fields.data()) - fields.data()));
    return fields;
}

void WriteLineOfFields(const LineRecord& record, bool listing, TextWriter& out) {
    out.EndLine(PutLine(record, listing, out.LineSpace(MaxLength(record))));
}

}  // namespace vexa::disasm

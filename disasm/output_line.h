// The fields of one output line, and the line they make, with the address
// and code-byte columns of a listing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "common/text_file.h"

namespace vexa::disasm {

// A field of a line: at most kCapacity characters; what would pass them is
// dropped. Appending copies in place, without a call, the short pieces a
// field is made of.
class LineField {
public:
    static constexpr int kCapacity = 60;

    bool Empty() const { return length_ == 0; }
    std::string_view View() const { return {text_, length_}; }
    void Clear() { length_ = 0; }

    LineField& operator=(std::string_view text) {
        length_ = 0;
        return *this += text;
    }
    LineField& operator+=(std::string_view text) {
        const std::size_t room = kCapacity - length_;
        if (text.size() > room) text = text.substr(0, room);
        length_ = static_cast<std::uint8_t>(CopyText(text_ + length_, text) - text_);
        return *this;
    }
    // Appends the pieces with one check of the room and one update of the
    // length (a piece that does not fit is cut, as with +=).
    template <typename... Pieces>
    LineField& Append(const Pieces&... pieces) {
        const std::size_t total = (std::string_view(pieces).size() + ...);
        if (total > static_cast<std::size_t>(kCapacity - length_)) return (*this += ... += std::string_view(pieces));
        char* at = text_ + length_;
        ((at = CopyText(at, std::string_view(pieces))), ...);
        length_ = static_cast<std::uint8_t>(at - text_);
        return *this;
    }
    LineField& operator+=(char ch) {
        if (length_ < kCapacity) text_[length_++] = ch;
        return *this;
    }

private:
    char text_[kCapacity];
    std::uint8_t length_ = 0;
};

struct LineRecord {
    // The code bytes of the widest instruction or data line; the listing's
    // column is laid out for eight, a table of words may hold sixteen and a
    // line of text as many as its field takes.
    static constexpr int kMaxBytes = 8;
    static constexpr int kMaxLineBytes = 58;
    static constexpr int kFieldCapacity = LineField::kCapacity;

    std::string_view mnemonic;
    std::string_view condition;
    // The mnemonic, condition and operands already written as text
    // (FieldsText), in place of those fields: for a line that is the same
    // wherever it stands. A comment still follows it.
    std::string_view fieldsText;
    LineField operand1;
    LineField operand2;
    LineField comment;
    std::uint16_t address = 0;
    int byteCount = 0;
    std::array<std::uint8_t, kMaxLineBytes> codeBytes{};

    void Clear(std::uint16_t lineAddress) {
        mnemonic = {};
        condition = {};
        fieldsText = {};
        operand1.Clear();
        operand2.Clear();
        comment.Clear();
        address = lineAddress;
        byteCount = 0;
    }
};

// The text of the line, tab-separated; `listing` puts the address and the
// code bytes in front.
void AssembleLine(const LineRecord& record, bool listing, BoundedText& text);
// The fields of the line as text: what follows the listing's columns, from
// the tab before the mnemonic on.
std::string FieldsText(const LineRecord& record);
// The same text as an output line, assembled in the writer's buffer.
void WriteLineOfFields(const LineRecord& record, bool listing, TextWriter& out);
// The same, for any line: most lines of a program are fixed instructions,
// and without the listing's columns and a comment such a line is its text as
// it stands (inline: every line of the second pass comes here).
inline void WriteOutputLine(const LineRecord& record, bool listing, TextWriter& out) {
    if (!listing && !record.fieldsText.empty() && record.comment.Empty()) {
        out.WriteLine(record.fieldsText);
        return;
    }
    WriteLineOfFields(record, listing, out);
}

}  // namespace vexa::disasm

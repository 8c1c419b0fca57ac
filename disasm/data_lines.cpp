#include "disasm/data_lines.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text_file.h"
#include "disasm/hex_digits.h"
#include "disasm/output_line.h"

namespace vexa::disasm {

namespace {

constexpr std::uint8_t kDoubleQuote = 34;
constexpr std::uint8_t kLessThan = 60;

// Bytes written as characters: the printable ones, without the double quote.
constexpr bool IsPrintableByte(std::uint8_t b) { return b >= 32 && b <= 126 && b != kDoubleQuote; }
// Bytes that stand inside a string: the printable ones without "<", which starts an escape.
constexpr bool IsTextByte(std::uint8_t b) { return IsPrintableByte(b) && b != kLessThan; }

// The operand as it is built, in a plain buffer copied once into the line:
// appending checks only the room, and what passes the operand's capacity is
// dropped, as the line's field would drop it. The lines of the passes take at
// most eight bytes and never come near it.
class OperandText {
public:
    void Add(std::string_view text) {
        const std::size_t room = static_cast<std::size_t>(chars_ + kCapacity - end_);
        if (text.size() <= room) {
            end_ = CopyText(end_, text);
        } else {
            end_ = std::copy_n(text.data(), room, end_);
        }
    }
    void Add(char ch) {
        if (end_ < chars_ + kCapacity) *end_++ = ch;
    }
    void AddHex(std::uint8_t value) { Add(Hex(value, Digits::UpToTwo).View()); }
    void Clear() { end_ = chars_; }
    std::string_view View() const { return {chars_, static_cast<std::size_t>(end_ - chars_)}; }

private:
    static constexpr int kCapacity = 60;
    char chars_[kCapacity];
    char* end_ = chars_;
};

// The text of each byte after the first of a line of bytes: a printable byte
// as a character, any other in hexadecimal, after the comma between them.
struct ByteItem {
    std::array<char, 7> chars{};
    std::uint8_t length = 0;

    constexpr std::string_view View() const { return {chars.data(), length}; }
};

constexpr std::array<ByteItem, 256> kByteItems = [] {
    std::array<ByteItem, 256> items{};
    for (std::size_t value = 0; value < items.size(); ++value) {
        ByteItem& item = items[value];
        const auto b = static_cast<std::uint8_t>(value);
        if (IsPrintableByte(b)) {
            item.chars = {',', '"', static_cast<char>(b), '"'};
            item.length = 4;
            continue;
        }
        const HexDigits digits = Hex(b, Digits::UpToTwo);
        item.chars = {',', '1', '6', '\''};
        for (const char digit : digits.View()) item.chars[4 + item.length++] = digit;
        item.length += 4;
    }
    return items;
}();
static_assert(kByteItems.size() == 256 && kByteItems[0xFF].View() == ",16'FF" && kByteItems['a'].View() == ",\"a\"");

// A string of a text area: characters, and the other bytes escaped, up to
// the terminator, the limit, or as much as the field holds.
DataLine BuildTextLine(std::span<const std::uint8_t> bytes, int limit, TextEnd textEnd) {
    DataLine line;
    line.mnemonic = ".ASCII";
    OperandText operand;
    operand.Add('"');
    int count = 0;
    while (count < limit) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(count)];
        // An escape is <16'X> or <16'XX>.
        const std::size_t needed = IsTextByte(b) ? 1 : (b < 0x10 ? 6 : 7);
        // The closing quote must fit after it.
        if (count > 0 && operand.View().size() + needed + 1 > static_cast<std::size_t>(LineField::kCapacity)) break;
        if (IsTextByte(b)) {
            operand.Add(static_cast<char>(b));
        } else {
            operand.Add("<16'");
            operand.AddHex(b);
            operand.Add('>');
        }
        ++count;
        if (textEnd.Ends(b)) break;
    }
    operand.Add('"');
    line.operand = operand.View();
    line.length = count;
    return line;
}

}  // namespace

DataLine BuildDataLine(std::span<const std::uint8_t> bytes, int limit, DataForm form, TextEnd textEnd) {
    DataLine line;
    OperandText operand;
    const std::uint8_t first = bytes[0];
    int count = 1;

    if (form == DataForm::Text) return BuildTextLine(bytes, limit, textEnd);
    if (IsTextByte(first)) {
        line.mnemonic = ".ASCII";
        operand.Add('"');
        operand.Add(static_cast<char>(first));
        while (count < limit) {
            const std::uint8_t b = bytes[static_cast<std::size_t>(count++)];
            if (IsTextByte(b)) {
                operand.Add(static_cast<char>(b));
                continue;
            }
            // An escaped byte closes the string and the line.
            operand.Add("<16'");
            operand.AddHex(b);
            operand.Add(">\"");
            line.operand = operand.View();
            line.length = count;
            return line;
        }
        operand.Add('"');
        line.operand = operand.View();
        line.length = count;
        return line;
    }

    line.mnemonic = ".8";
    operand.Add("16'");
    operand.AddHex(first);
    bool allEqual = true;
    while (count < limit) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(count++)];
        operand.Add(kByteItems[b].View());
        if (b != first) allEqual = false;
    }
    if (allEqual) {
        line.mnemonic = ".FILL.8";
        operand.Clear();
        operand.Add("16'");
        operand.AddHex(static_cast<std::uint8_t>(count));
        operand.Add(",16'");
        operand.AddHex(first);
    }
    line.operand = operand.View();
    line.length = count;
    return line;
}

}  // namespace vexa::disasm

/*
 * Collects the addresses that use each label and writes them as comments behind the lines that
 * define the labels. The output is cut into lines, a label is recognized by the form of its line,
 * its uses are looked up, and the comment is fitted into the columns left. All uses must be added
 * before the output is annotated, as each comment shows only what the table holds at that moment.
 * The numeric value of a use kind indexes both the phrases and the address lists.
 */
#include "disasm/cross_references.h"

#include <algorithm>

#include "disasm/hex_digits.h"

namespace vexa::disasm {

namespace {

// The order must follow the enumerators of UseKind. A kind added there without a phrase here still
// compiles and gets an empty one.
constexpr std::array<std::string_view, static_cast<std::size_t>(UseKind::Count)> kPhrases = {
    "called from", "jumped to from", "read at", "written at", "address taken at", "in a table at", "used at",
};

constexpr int kTabWidth = 8;

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsNameCharacter(char ch) { return IsLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_' || ch == '?'; }

std::string AddressText(std::uint16_t address) {
    std::string text = "16'";
    text += Hex(address, Digits::Four).View();
    return text;
}

std::string More(std::size_t count) { return " (+" + std::to_string(count) + " more)"; }

// The column after the text, with tabs every eight columns.
std::size_t ColumnAfter(std::string_view text) {
    std::size_t column = 0;
    // A tab moves to the next multiple of eight, even from a column that is one already: 3 goes to
    // 8, and 8 goes to 16.
    for (const char ch : text) column = ch == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
    return column;
}

}  // namespace

// An address listed under two kinds counts twice, just as the comment shows it twice.
std::size_t LabelUses::Count() const {
    std::size_t count = 0;
    for (const auto& addresses : from) count += addresses.size();
    return count;
}

std::string_view UsePhrase(UseKind kind) { return kPhrases[static_cast<std::size_t>(kind)]; }

void CrossReferences::Add(std::string_view label, UseKind kind, std::uint16_t from) {
    auto found = uses_.find(std::string(label));
    if (found == uses_.end()) found = uses_.emplace(std::string(label), LabelUses{}).first;
    std::vector<std::uint16_t>& addresses = found->second.from[static_cast<std::size_t>(kind)];
    // The second pass goes up through the image: nearly every use comes last.
    if (addresses.empty() || addresses.back() < from) {
        addresses.push_back(from);
        return;
    }
    // The last address is not below `from` here, so the search always finds an element to compare
    // with. Given 0x100 and 0x200, 0x180 goes between them, and a second 0x200 is dropped.
    const auto at = std::lower_bound(addresses.begin(), addresses.end(), from);
    if (*at != from) addresses.insert(at, from);
}

const LabelUses* CrossReferences::Of(std::string_view label) const {
    const auto found = uses_.find(std::string(label));
    return found == uses_.end() ? nullptr : &found->second;
}

std::string CrossReferenceComment(const LabelUses& uses, std::size_t room) {
    std::string comment;
    // The addresses not yet written, over all kinds together, so that the closing count also
    // covers the kinds not reached.
    std::size_t left = uses.Count();
    for (std::size_t kind = 0; kind < uses.from.size(); ++kind) {
        bool first = true;
        for (const std::uint16_t address : uses.from[kind]) {
            // The "; " that opens the comment also separates one kind from the next.
            std::string piece = first ? "; " + std::string(kPhrases[kind]) + " "
                                      : std::string(", ");
            piece += AddressText(address);
            // Room is kept for the count that would have to follow if this address were the last
            // to fit. Three calls from 0x100, 0x200 and 0x300 with room 35: the first takes 21
            // characters, the second would need 21 + 9 + 10 = 40, so the result is "; called from
            // 16'0100 (+2 more)".
            const std::size_t suffix = left > 1 ? More(left - 1).size() : 0;
            if (!comment.empty() && comment.size() + piece.size() + suffix > room) return comment + More(left);
            comment += piece;
            first = false;
            --left;
        }
    }
    return comment;
}

std::string_view DefinedLabel(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && line[at] == '\t') ++at;
    if (at == line.size() || !IsLetter(line[at])) return {};
    std::size_t end = at;
    while (end < line.size() && IsNameCharacter(line[end])) ++end;
    const std::string_view after = line.substr(end);
    // The name alone is not enough, since a mnemonic looks the same; the colon or the equals sign
    // between tabs decides. The view returned points into `line`.
    if (after.starts_with(':') || after.starts_with("\t=\t")) return line.substr(at, end - at);
    return {};
}

std::string WithCrossReferences(std::string_view output, const CrossReferences& uses, std::string_view lineEnd,
                                std::size_t lineWidth) {
    std::string annotated;
    annotated.reserve(output.size() + output.size() / 4);
    std::size_t start = 0;
    while (start < output.size()) {
        // `lineEnd` must not be empty, or the search would stop at `start` and never advance. A
        // last line without an ending runs to the end of the output.
        std::size_t end = output.find(lineEnd, start);
        const std::size_t next = end == std::string_view::npos ? output.size() : end + lineEnd.size();
        if (end == std::string_view::npos) end = output.size();
        const std::string_view line = output.substr(start, end - start);
        annotated += line;
        const std::string_view label = DefinedLabel(line);
        const LabelUses* labelUses = label.empty() ? nullptr : uses.Of(label);
        if (labelUses != nullptr && labelUses->Count() > 0) {
            annotated += '\t';
            // Measured with the tab included, where the comment begins: a line of 10 columns puts
            // it at 16, which leaves 64 of 80.
            const std::size_t column = ColumnAfter(std::string(line) + '\t');
            // However far to the right the line ends, its comment shows one use.
            const std::size_t room = column < lineWidth ? lineWidth - column : 0;
            annotated += CrossReferenceComment(*labelUses, room);
        }
        // Copies the line's own ending after the comment, or nothing if the last line has none.
        annotated += output.substr(end, next - end);
        start = next;
    }
    return annotated;
}

}  // namespace vexa::disasm

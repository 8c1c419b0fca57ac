// Who uses each label: the lines of the second pass that name it, by what
// they do with it, and the comments that tell it on the lines that define
// the labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "disasm/reference.h"

namespace vexa::disasm {

// The addresses of the lines that use one label, by kind of use: ascending,
// each once.
struct LabelUses {
    std::array<std::vector<std::uint16_t>, static_cast<std::size_t>(UseKind::Count)> from;

    std::size_t Count() const;
};

// What a use is called in a comment: "called from", "read at" ...
std::string_view UsePhrase(UseKind kind);

class CrossReferences {
public:
    // The line at `from` names the label (a line that names it twice is
    // listed once).
    void Add(std::string_view label, UseKind kind, std::uint16_t from);
    // The uses of the label, or nothing when no line names it.
    const LabelUses* Of(std::string_view label) const;
    // Every label's uses, by label.
    const std::unordered_map<std::string, LabelUses>& All() const { return uses_; }

private:
    std::unordered_map<std::string, LabelUses> uses_;
};

// The comment that lists the uses, "; called from 16'0123, 16'0456; read at
// 16'0A00", at most `room` characters: the addresses that do not fit are
// counted at its end, " (+3 more)". The first address is always shown.
std::string CrossReferenceComment(const LabelUses& uses, std::size_t room);

inline constexpr std::size_t kCrossReferenceLineWidth = 80;

// The disassembler's output with the cross-references of every label that
// a line of it defines (a label line, an equate, a storage line, a located
// label) appended to that line as a comment, the line kept within
// `lineWidth` columns (tabs every 8) where the addresses allow. The lines
// end with `lineEnd`; nothing else changes.
std::string WithCrossReferences(std::string_view output, const CrossReferences& uses, std::string_view lineEnd,
                                std::size_t lineWidth = kCrossReferenceLineWidth);

// The label that a line of the output defines ("A_100" of "A_100:", "I_3" of
// "I_3<TAB>=<TAB>16'3"), after the indent of a listing; empty for any other line.
std::string_view DefinedLabel(std::string_view line);

}  // namespace vexa::disasm

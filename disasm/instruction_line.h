// An instruction line: records the references of a decoded instruction in
// the order its bytes were read, then the end of its path, and spells its
// operands with their labels.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>

#include "common/console.h"
#include "disasm/cross_references.h"
#include "disasm/decoder.h"
#include "disasm/labels.h"
#include "disasm/output_line.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

// Records the references of one pass; the only writer of "New symbol in 2nd
// pass". In the debugger mode (LabelStyle::Numbers) it spells the values and
// records nothing.
class SymbolRecorder {
public:
    SymbolRecorder(SymbolTable& table, Console& console, LabelStyle style, Pass pass)
        : table_(table), console_(console), style_(style), pass_(pass) {}

    // Records without spelling: what the first pass needs.
    void Note(const Reference& reference, std::uint16_t fromAddress) { Enter(reference, fromAddress); }
    Label Record(const Reference& reference, std::uint16_t fromAddress);
    // Where the uses of the labels that lines spell are told; none by default.
    void TellUses(CrossReferences* uses) { uses_ = uses; }
    CrossReferences* Uses() const { return uses_; }

private:
    // The entry, or kNoEntry in the debugger mode.
    int Enter(const Reference& reference, std::uint16_t fromAddress);

    SymbolTable& table_;
    Console& console_;
    LabelStyle style_;
    Pass pass_;
    CrossReferences* uses_ = nullptr;
};

// Records what the instruction at `address` names, without spelling it.
void RecordInstruction(const Decoded& decoded, std::uint16_t address, std::uint32_t positionAfter,
                       SymbolRecorder& recorder);

// Puts the bytes of a fixed instruction into the line.
inline void TakeFixedBytes(const FixedInstruction& fixed, std::span<const std::uint8_t> code, LineRecord& line) {
    line.byteCount = fixed.length;
    line.codeBytes[0] = code[0];
    if (fixed.length > 1) line.codeBytes[1] = code[1];
}

// Spells a fixed instruction (FindFixed) into the line's fields, as
// SpellInstruction spells its decoding; `code` holds its bytes. It records
// nothing: the number it may name is the caller's to record.
void SpellFixedInstruction(const FixedInstruction& fixed, std::span<const std::uint8_t> code, LabelStyle style,
                           LineRecord& line);

// The fields of the fixed instructions of a pass as text: such a line is the
// same wherever it stands, so its fields are spelled and laid out once and
// then copied. Texts are kept for the pages that fixed instructions are on
// (main, after CB, after ED), for the one processor and label style of a run.
class FixedLineTexts {
public:
    explicit FixedLineTexts(LabelStyle style) : style_(style) {}

    // Spells the fixed instruction into the line: its bytes, and its fields
    // as text (or as fields, for a text longer than a kept one may be).
    // Inline, and the first spelling of a text out of line: the copy is what
    // nearly every fixed line takes.
    void Spell(const FixedInstruction& fixed, std::span<const std::uint8_t> code, LineRecord& line) {
        const std::size_t page = fixed.length == 1 ? 0 : code[0] == 0xCB ? 1 : 2;
        const std::size_t key = page * 256 + code[fixed.length - 1u];
        if (!spelled_.test(key)) LayOut(fixed, code, key);
        const Text& text = texts_[key];
        if (text.length == kTooLong) {
            SpellFixedInstruction(fixed, code, style_, line);
            return;
        }
        TakeFixedBytes(fixed, code, line);
        line.fieldsText = {text.chars.data(), text.length};
    }

private:
    // Spells the text of the key the first time it is asked for.
    [[gnu::noinline]] void LayOut(const FixedInstruction& fixed, std::span<const std::uint8_t> code, std::size_t key);

    static constexpr std::size_t kKeys = 3 * 256;
    static constexpr std::uint8_t kTooLong = 0xFF;
    struct Text {
        std::uint8_t length;
        std::array<char, 23> chars;
    };
    // Allocated at the first fixed line and left as it comes: a text is only
    // read once `spelled_` says it was written, so only the pages of the
    // texts in use are ever touched.
    std::unique_ptr<Text[]> texts_;
    std::bitset<kKeys> spelled_;
    LabelStyle style_;
};

// Tells the use of the number a fixed instruction holds (the bit of BIT
// 3,B, the restart of RST 38h) by the line at `address`.
void TellOpcodeNumberUse(const FixedInstruction& fixed, std::uint16_t address, CrossReferences& uses);

// Records and spells the instruction into the line's fields; `code` holds
// its bytes.
void SpellInstruction(const Decoded& decoded, std::span<const std::uint8_t> code, std::uint32_t positionAfter,
                      SymbolRecorder& recorder, LabelStyle style, LineRecord& line);

}  // namespace vexa::disasm

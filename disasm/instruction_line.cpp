/*
 * Puts instructions into the fields of an output line and records the symbols they name.
 * SymbolRecorder stands between this code and the symbol table: SpellInstruction asks it for one
 * label per reference and then builds the operands from them, while RecordInstruction goes through
 * the same references without spelling. Fixed instructions take a route that needs no recorder, so
 * FixedLineTexts can keep their text under a key and reuse it. The address of the line has to be
 * set before SpellInstruction runs, and its operands have to be empty, because they are built by
 * appending.
 */
#include "disasm/instruction_line.h"

#include <algorithm>
#include <array>
#include <string>

#include "disasm/hex_digits.h"
#include "disasm/instruction_facts.h"
#include "disasm/opcode_tables.h"

namespace vexa::disasm {

namespace {

// The position keeps its 32 bits, so a path that ends with the last byte of 64 KiB gives 0x10000
// here and does not wrap to 0.
Reference PathEnd(std::uint32_t positionAfter) { return {positionAfter, 16, KindPathEnd, SymbolClass::Address}; }

void AppendLabel(LineField& field, const Label& label) { field.Append(label.prefix, label.digits.View(), label.closing); }

// The label of a value that no entry holds (or whose entry's label is the
// value's own, as for every number of a byte).
Label LabelOfValue(const Reference& reference, LabelStyle style) {
    // A temporary entry carries just the value, width and kind to LabelOf, so spelling the label
    // leaves the symbol table untouched.
    SymbolEntry number;
    number.value = reference.value;
    number.width = reference.width;
    number.kind = reference.kind;
    return LabelOf(number, reference.symbolClass, style);
}

// The distance of a relative jump target from the instruction's own address.
void AppendDistance(LineField& text, std::uint32_t target, std::uint16_t address) {
    // Cutting the difference to 16 bits and reading it as signed keeps jumps across the end of
    // memory short: target 0x0005 from address 0xFFFE gives +7. The sign is written apart because
    // Hex is given an unsigned magnitude.
    int distance = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - address));
    text += "R8^APC";
    text += distance < 0 ? '-' : '+';
    if (distance < 0) distance = -distance;
    text += "16'";
    text += Hex(static_cast<std::uint32_t>(distance), Digits::UpToTwo).View();
}

// The instruction a ".8" line keeps, in the maker's mnemonics: IN0 A,(n)
// or OUT0 (n),A.
void AppendKeptInstruction(LineField& comment, const Decoded& decoded) {
    // A first operand of "$" marks the input form and is itself the operand with the port;
    // otherwise the second one is. Its value must be a valid reference index, as it is used here
    // without a test.
    const bool input = decoded.operands[0].text == "$";
    const Operand& port = decoded.operands[input ? 0 : 1];
    comment += input ? "IN0 A,(16'" : "OUT0 (16'";
    comment += Hex(decoded.references[static_cast<std::size_t>(port.value)].value, Digits::UpToTwo).View();
    comment += input ? ")" : "),A";
}

// The labels an instruction line spells, and what it does with each.
void TellUses(const Decoded& decoded, const std::array<Label, 3>& labels, std::uint16_t address,
              CrossReferences& uses) {
    for (int i = 0; i < decoded.referenceCount; ++i) {
        // A number the user keeps as a number is no label.
        if (decoded.references[static_cast<std::size_t>(i)].plainNumber) continue;
        // Labels and references share their index, so the use is filed under the very text that
        // the line shows.
        uses.Add(labels[static_cast<std::size_t>(i)].Text(), UseOfReference(decoded, i), address);
    }
}

}  // namespace

// Spells the label in the symbolic style whatever style the lines have. It does not look at
// namesNumber, so the caller must pass an instruction that holds a number.
void TellOpcodeNumberUse(const FixedInstruction& fixed, std::uint16_t address, CrossReferences& uses) {
    uses.Add(LabelOfValue(fixed.number, LabelStyle::Symbolic).Text(), UseOfOpcodeNumber(fixed.step->mnemonic), address);
}

int SymbolRecorder::Enter(const Reference& reference, std::uint16_t fromAddress) {
    if (style_ == LabelStyle::Numbers || reference.plainNumber) return kNoEntry;
    const Recorded recorded = table_.Record(reference, fromAddress, pass_);
    // The symbol is entered all the same; the message only tells that the first pass had not
    // recorded it.
    if (recorded.isNew && pass_ == Pass::Second) {
        console_.WriteLine();
        console_.Write("New symbol in 2nd pass: 16'");
        console_.Write(Hex(reference.value, Digits::Four).View());
        console_.WriteLine();
    }
    return recorded.entry;
}

Label SymbolRecorder::Record(const Reference& reference, std::uint16_t fromAddress) {
    const int entry = Enter(reference, fromAddress);
    if (entry != kNoEntry) return LabelOf(table_, table_.Entry(entry), reference.symbolClass, style_);
    // A plain number is spelled as a number even when the other labels of the run are symbolic.
    return LabelOfValue(reference, reference.plainNumber ? LabelStyle::Numbers : style_);
}

void RecordInstruction(const Decoded& decoded, std::uint16_t address, std::uint32_t positionAfter,
                       SymbolRecorder& recorder) {
    // Index order first and the path end last, as in SpellInstruction, so that both passes offer
    // an instruction's references to the table in one order.
    for (int i = 0; i < decoded.referenceCount; ++i) recorder.Note(decoded.references[static_cast<std::size_t>(i)], address);
    if (decoded.endsPath) recorder.Note(PathEnd(positionAfter), address);
}

void SpellFixedInstruction(const FixedInstruction& fixed, std::span<const std::uint8_t> code, LabelStyle style,
                           LineRecord& line) {
    const DecodeStep& step = *fixed.step;
    TakeFixedBytes(fixed, code, line);
    line.mnemonic = TextOf(step.mnemonic);
    line.condition = ConditionTextOf(step.condition);
    line.operand1 = kOperandTexts[step.firstText];
    line.operand2 = kOperandTexts[step.secondText];
    if (!fixed.namesNumber) return;
    // The number of a bit (after the register) or of a restart (alone):
    // an 8-bit number's label is its value's, whichever entry holds it.
    if (step.firstForm == Form::RegisterBit) line.operand1 += ":#";
    // For BIT 3,B the first operand is now the register, ":#" and then the label of 3; a restart
    // gets its label without the ":#".
    AppendLabel(line.operand1, LabelOfValue(fixed.number, style));
}

void FixedLineTexts::LayOut(const FixedInstruction& fixed, std::span<const std::uint8_t> code, std::size_t key) {
    if (!texts_) texts_ = std::make_unique_for_overwrite<Text[]>(kKeys);
    LineRecord fields;
    fields.Clear(0);
    SpellFixedInstruction(fixed, code, style_, fields);
    const std::string spelled = FieldsText(fields);
    Text& text = texts_[key];
    // Up to 23 characters fit, so a real length cannot be mistaken for kTooLong.
    text.length = spelled.size() <= text.chars.size() ? static_cast<std::uint8_t>(spelled.size()) : kTooLong;
    if (text.length != kTooLong) std::copy(spelled.begin(), spelled.end(), text.chars.begin());
    // Set for a text that is too long as well: Spell then finds kTooLong and spells the fields
    // anew each time, without coming back here.
    spelled_.set(key);
}

void SpellInstruction(const Decoded& decoded, std::span<const std::uint8_t> code, std::uint32_t positionAfter,
                      SymbolRecorder& recorder, LabelStyle style, LineRecord& line) {
    const std::uint16_t address = line.address;
    std::array<Label, 3> labels;
    for (int i = 0; i < decoded.referenceCount; ++i) {
        // References are recorded before the kind of line is decided, so a ".8" line records its
        // own too.
        labels[static_cast<std::size_t>(i)] = recorder.Record(decoded.references[static_cast<std::size_t>(i)], address);
    }
    line.byteCount = decoded.length;
    // The line stores at most kMaxBytes bytes, though byteCount keeps the full length.
    for (int i = 0; i < decoded.length && i < LineRecord::kMaxBytes; ++i) {
        line.codeBytes[static_cast<std::size_t>(i)] = code[static_cast<std::size_t>(i)];
    }
    // Lines of bytes end here: they tell no uses and note no path end. Their operand lists each
    // byte from `code`, not from the possibly shortened copy in the line.
    if (decoded.notInstruction || decoded.keptAsBytes) {
        line.mnemonic = ".8";
        for (int i = 0; i < decoded.length; ++i) {
            if (i > 0) line.operand1 += ',';
            line.operand1 += "16'";
            line.operand1 += Hex(code[static_cast<std::size_t>(i)], Digits::UpToTwo).View();
        }
        if (decoded.keptAsBytes) AppendKeptInstruction(line.comment, decoded);
        return;
    }
    if (recorder.Uses() != nullptr) TellUses(decoded, labels, address, *recorder.Uses());
    line.mnemonic = TextOf(decoded.mnemonic);
    line.condition = decoded.ConditionText();
    // The loop runs over all the decoded operands, so there must be no more of them than fields in
    // this list.
    LineField* const fields[] = {&line.operand1, &line.operand2};
    for (std::size_t n = 0; n < decoded.operands.size(); ++n) {
        const Operand& operand = decoded.operands[n];
        LineField& text = *fields[n];
        // In the debugger mode the operand shows the distance, and the target itself moves to the
        // comment.
        if (operand.relative && style == LabelStyle::Numbers) {
            AppendLabel(line.comment, labels[static_cast<std::size_t>(operand.value)]);
            AppendDistance(text, decoded.references[static_cast<std::size_t>(operand.value)].value, address);
            continue;
        }
        if (operand.value != kNoReference) {
            const Label& label = labels[static_cast<std::size_t>(operand.value)];
            text.Append(operand.text, label.prefix, label.digits.View(), label.closing);
        } else {
            text += operand.text;
        }
        // A bit number comes after the operand's own value, so an operand with both spells the
        // value first and the bit behind ":#".
        if (operand.bit != kNoReference) {
            text += ":#";
            AppendLabel(text, labels[static_cast<std::size_t>(operand.bit)]);
        }
    }
    if (decoded.endsPath) recorder.Note(PathEnd(positionAfter), address);
}

}  // namespace vexa::disasm

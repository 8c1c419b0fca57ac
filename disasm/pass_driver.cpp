#include "disasm/pass_driver.h"

#include <algorithm>
#include <bitset>
#include <string>

#include "disasm/data_lines.h"
#include "disasm/decoder.h"
#include "disasm/fatal_error.h"
#include "disasm/instruction_line.h"
#include "disasm/labels.h"
#include "disasm/number_text.h"
#include "disasm/output_line.h"
#include "disasm/symbol_list.h"
#include "disasm/undocumented.h"

namespace vexa::disasm {

namespace {

constexpr int kLinesPerStar = 100;
static_assert(kMostTextBytes <= LineRecord::kMaxLineBytes && kMostTextBytes + 2 == LineRecord::kFieldCapacity);
constexpr std::uint32_t kNoComment = 65537;
constexpr char kTab = '\t';

// One driver per pass: the pass is a constant of the driver, so that what a
// line does in the other pass costs the line nothing.
template <Pass kPass>
class PassDriver {
public:
    explicit PassDriver(DisassemblyRun& run)
        : run_(run),
          style_(run.options.debuggerMode ? LabelStyle::Numbers : LabelStyle::Symbolic),
          recorder_(run.symbols, run.console, style_, kPass),
          labels_(run.symbols),
          fixedTexts_(style_),
          views_(kPass == Pass::Second ? run.views.get() : nullptr) {
        if (views_ != nullptr && style_ == LabelStyle::Symbolic) recorder_.TellUses(&views_->uses);
    }

    void Run();
    long long LineCount() const { return lineCount_; }
    std::uint16_t LastLineAddress() const { return line_.address; }

private:
    void ProduceLine();
    void InstructionLine(std::span<const std::uint8_t> code);
    void DataLine(std::span<const std::uint8_t> code);
    void WordLine();
    // A gap between the loaded bytes: the next line is positioned after it.
    void PositionLine();
    // The comments up to the address: written in the second pass, passed
    // over in the first.
    void PassComments(std::uint16_t address);
    // A comment at a byte inside the instruction just read has no line to
    // stand before: the run ends, naming the line of the control file.
    void RefuseCommentInside(std::uint16_t address) const;
    // The NUMBER line of the control file at the address, if any.
    const UserNumber* NumberAt(std::uint16_t address) const;
    // Marks the 16-bit immediates that the user wants as numbers.
    void KeepNumbers(Decoded& decoded, const UserNumber* number);
    // A NUMBER at an instruction without a 16-bit immediate.
    [[noreturn]] void RefuseNumber(const UserNumber& number) const;
    // After the first pass: a NUMBER where no instruction begins.
    void RefuseUnusedNumbers() const;
    bool Planned() const { return run_.plan.has_value(); }
    // Where a data line of a planned image must end: at the next comment.
    std::uint32_t NextCommentAfter(std::uint16_t address) const;
    // Every line of the second pass asks; few get one.
    void WriteLabelLine(std::uint16_t address, LabelsFor labels) {
        if (run_.options.debuggerMode || pass_ == Pass::First) return;
        const std::optional<int> entry = labels_.AdvanceTo(address, labels);
        if (entry) WriteLabelLineOf(*entry);
    }
    [[gnu::noinline]] void WriteLabelLineOf(int entry);
    // A number of a fixed instruction (a bit, a restart) is recorded once a
    // pass: a number has one entry, whatever its width, and recording it
    // again in the same pass changes nothing.
    void NoteOpcodeNumber(const Reference& number) {
        if (numbersNoted_[number.value]) return;
        numbersNoted_[number.value] = true;
        recorder_.Note(number, line_.address);
    }
    // Whether a data line would get a label line at the address. The first
    // pass of a planned image writes no label lines and records the same
    // symbols wherever its data lines end, so it does not ask.
    bool LabelLineAt(std::uint32_t address) const {
        return pass_ == Pass::Second && labels_.HasLabelAt(static_cast<std::uint16_t>(address), LabelsFor::Data);
    }
    // Notes where the line stands in the output and what its bytes became.
    void LogLine();
    // How many bytes a data line may take: up to the end of the area, up to
    // the next "T_" label, and at most `most`.
    int DataLineLimit(std::span<const std::uint8_t> code, int most) const;

    static constexpr Pass pass_ = kPass;

    DisassemblyRun& run_;
    LabelStyle style_;
    SymbolRecorder recorder_;
    LabelCursor labels_;
    LineRecord line_;
    FixedLineTexts fixedTexts_;
    // By value: bits are 0 to 7, restarts 16'0 to 16'38.
    std::bitset<0x40> numbersNoted_;
    long long lineCount_ = 0;
    int starCountdown_ = kLinesPerStar;
    std::size_t nextComment_ = 0;
    // By the index of the plan's NUMBER lines: met at an instruction's start.
    std::vector<bool> numbersMet_;
    // In the second pass of a run that keeps views; else none.
    RunViews* views_;
    // What the bytes of the line being made became.
    ByteUse lineUse_ = ByteUse::Code;
};

template <Pass kPass>
void PassDriver<kPass>::Run() {
    run_.reader.StartPass(run_.options.startAddress);
    if (Planned()) {
        run_.areas = AreaCursor(run_.plan->areas);
        // A name of the user's is a label of its place, named by an operand
        // or not: a label line in the image, a definition outside it; so is
        // the name of a port.
        for (const UserName& named : run_.plan->names) {
            recorder_.Note({named.address, 16, KindImmediate, SymbolClass::Address}, named.address);
        }
        for (const UserName& named : run_.plan->portNames) {
            recorder_.Note({named.address, 8, KindNone, SymbolClass::Port}, named.address);
        }
        // So is an entry point of the user's: a place the code is entered.
        for (const std::uint16_t entry : run_.plan->entryLabels) {
            recorder_.Note({entry, 16, KindTransfer, SymbolClass::Address}, entry);
        }
    }
    run_.console.WriteLine();
    if (!run_.options.debuggerMode) run_.console.WriteLine(pass_ == Pass::Second ? "2nd pass" : "1st pass");
    if (Planned()) numbersMet_.assign(run_.plan->numbers.size(), false);
    while (!run_.reader.AtEnd()) ProduceLine();
    if (Planned() && pass_ == Pass::First) RefuseUnusedNumbers();
    run_.console.WriteLine();
}

template <Pass kPass>
void PassDriver<kPass>::ProduceLine() {
    CodeReader& reader = run_.reader;
    if (reader.AtGap()) {
        PositionLine();
        return;
    }
    const std::uint16_t address = reader.Address();
    // The first pass writes no line: of its fields it reads the address alone.
    if (pass_ == Pass::Second) {
        line_.Clear(address);
    } else {
        line_.address = address;
    }
    const std::span<const std::uint8_t> code = reader.Ahead();
    if (pass_ == Pass::First && !Planned()) {
        // Without a plan the first pass takes the whole image for code.
        InstructionLine(code);
    } else {
        if (Planned()) PassComments(address);
        if ((run_.options.disassembleAll && !Planned()) || run_.areas.InProgramArea(address)) {
            InstructionLine(code);
            if (Planned()) RefuseCommentInside(address);
        } else if (run_.areas.Current().form == DataForm::Words || run_.areas.Current().form == DataForm::Pointers) {
            WordLine();
        } else {
            DataLine(code);
        }
    }
    ++lineCount_;
    --starCountdown_;
    if (pass_ == Pass::Second) {
        if (views_ != nullptr) LogLine();
        WriteOutputLine(line_, run_.options.listing, *run_.output);
    }
    if (starCountdown_ == 0) {
        run_.console.Write('*');
        starCountdown_ = kLinesPerStar;
    }
}

template <Pass kPass>
void PassDriver<kPass>::InstructionLine(std::span<const std::uint8_t> code) {
    CodeReader& reader = run_.reader;
    const FixedInstruction fixed = FindFixed(code, run_.options.processor.processor);
    const UserNumber* number = Planned() ? NumberAt(line_.address) : nullptr;
    if (pass_ == Pass::First) {
        if (fixed.step != nullptr) {
            if (number != nullptr) RefuseNumber(*number);
            if (fixed.namesNumber) NoteOpcodeNumber(fixed.number);
            reader.Take(fixed.length);
            return;
        }
        Decoded decoded = Decode(code, line_.address, run_.options.processor);
        KeepNumbers(decoded, number);
        RecordInstruction(decoded, line_.address, reader.PositionAfter(decoded.length), recorder_);
        reader.Take(decoded.length);
        return;
    }
    // The label line comes before the instruction records its references.
    WriteLabelLine(line_.address, LabelsFor::Instructions);
    lineUse_ = ByteUse::Code;
    if (fixed.step != nullptr) {
        if (fixed.namesNumber) NoteOpcodeNumber(fixed.number);
        if (fixed.namesNumber && recorder_.Uses() != nullptr) {
            TellOpcodeNumberUse(fixed, line_.address, *recorder_.Uses());
        }
        fixedTexts_.Spell(fixed, code, line_);
        reader.Take(fixed.length);
        return;
    }
    Decoded decoded = Decode(code, line_.address, run_.options.processor);
    KeepNumbers(decoded, number);
    if (decoded.notInstruction) lineUse_ = ByteUse::Data;
    SpellInstruction(decoded, code, reader.PositionAfter(decoded.length), recorder_, style_, line_);
    if (decoded.notInstruction && run_.options.undocumented) {
        line_.comment += UndocumentedInstruction(code.first(decoded.length), run_.options.processor.processor);
    }
    reader.Take(decoded.length);
}

template <Pass kPass>
void PassDriver<kPass>::DataLine(std::span<const std::uint8_t> code) {
    WriteLabelLine(line_.address, LabelsFor::Data);
    const DataForm form = Planned() ? run_.areas.Current().form : DataForm::Bytes;
    // A line of text takes as many characters as its field holds.
    if (form == DataForm::Text) code = run_.reader.AheadInImage(kMostTextBytes);
    const int most = form == DataForm::Text ? kMostTextBytes : LineRecord::kMaxBytes;
    const vexa::disasm::DataLine data =
        BuildDataLine(code, DataLineLimit(code, most), form, Planned() ? run_.areas.Current().textEnd : TextEnd{});
    line_.mnemonic = data.mnemonic;
    lineUse_ = data.mnemonic == ".ASCII" ? ByteUse::Text : data.mnemonic == ".FILL.8" ? ByteUse::Fill : ByteUse::Data;
    line_.operand1 = data.operand.View();
    line_.byteCount = data.length;
    std::copy_n(code.begin(), data.length, line_.codeBytes.begin());
    run_.reader.Take(data.length);
}

template <Pass kPass>
int PassDriver<kPass>::DataLineLimit(std::span<const std::uint8_t> code, int most) const {
    const int available = std::min(static_cast<int>(code.size()), most);
    const std::uint32_t areaEnd = run_.areas.Current().end;
    int limit = 1;
    const std::uint32_t end = Planned() ? std::min(areaEnd, NextCommentAfter(line_.address)) : areaEnd;
    while (limit < available && run_.reader.PositionAfter(limit) < end && !LabelLineAt(line_.address + limit)) {
        ++limit;
    }
    return limit;
}

// Up to eight words, each the label of the place it points to (a table of
// pointers names code; a table of words names what lies in the image, and
// shows the other values as numbers). A line ends before a "T_" label or a
// comment, and where the operand would outgrow its field.
template <Pass kPass>
void PassDriver<kPass>::WordLine() {
    constexpr int kMostWords = 8;
    CodeReader& reader = run_.reader;
    const std::span<const std::uint8_t> bytes = reader.AheadInImage(2 * kMostWords);
    const Area& area = run_.areas.Current();
    const std::uint32_t end = std::min(area.end, NextCommentAfter(line_.address));
    if (bytes.size() < 2 || reader.PositionAfter(2) > end) {
        DataLine(reader.Ahead());
        return;
    }
    WriteLabelLine(line_.address, LabelsFor::Data);
    lineUse_ = ByteUse::Data;
    const std::uint8_t kind = area.form == DataForm::Pointers ? KindTransfer : KindImmediate;
    int taken = 0;
    BoundedText operand(LineRecord::kFieldCapacity);
    while (taken + 2 <= static_cast<int>(bytes.size()) && reader.PositionAfter(taken + 2) <= end) {
        if (taken > 0 && LabelLineAt(line_.address + taken)) break;
        const std::uint16_t value = static_cast<std::uint16_t>(bytes[static_cast<std::size_t>(taken)] |
                                                               (bytes[static_cast<std::size_t>(taken) + 1] << 8));
        BoundedText word(LineRecord::kFieldCapacity);
        if (kind == KindTransfer || run_.image.Holds(value)) {
            const Label label = recorder_.Record({value, 16, kind, SymbolClass::Address}, line_.address);
            label.AppendTo(word);
            if (recorder_.Uses() != nullptr) recorder_.Uses()->Add(label.Text(), UseKind::TableEntry, line_.address);
        } else {
            word = "16'";
            word += Hex(value, Digits::UpToFour).View();
        }
        if (taken > 0 && operand.Length() + 1 + word.Length() > LineRecord::kFieldCapacity) break;
        if (taken > 0) operand += ',';
        operand += word.View();
        std::copy_n(bytes.begin() + taken, 2, line_.codeBytes.begin() + taken);
        taken += 2;
        if (taken == 2 * kMostWords) break;
    }
    line_.mnemonic = ".16";
    line_.operand1 = operand.View();
    line_.byteCount = taken;
    reader.Take(taken);
}

template <Pass kPass>
void PassDriver<kPass>::LogLine() {
    LoggedLine logged;
    logged.offset = run_.output->Held().size();
    logged.address = line_.address;
    logged.length = static_cast<std::uint8_t>(line_.byteCount);
    logged.use = lineUse_;
    // A line of text or words may hold more bytes than the page shows.
    const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(line_.byteCount), logged.bytes.size());
    std::copy_n(line_.codeBytes.begin(), kept, logged.bytes.begin());
    views_->lines.push_back(logged);
}

template <Pass kPass>
void PassDriver<kPass>::PositionLine() {
    CodeReader& reader = run_.reader;
    reader.SkipGap();
    if (pass_ == Pass::First || reader.AtEnd()) return;
    TextWriter& out = *run_.output;
    out.WriteLine();
    out.Write(run_.options.indent.View());
    out.Write("\t.LOC\t16'");
    out.WriteLine(Hex(reader.Address(), Digits::UpToFour).View());
    out.WriteLine();
}

template <Pass kPass>
void PassDriver<kPass>::PassComments(std::uint16_t address) {
    const std::vector<UserComment>& comments = run_.plan->comments;
    for (; nextComment_ < comments.size() && comments[nextComment_].address <= address; ++nextComment_) {
        if (pass_ == Pass::First) continue;
        TextWriter& out = *run_.output;
        out.Write(run_.options.indent.View());
        out.Write("; ");
        out.WriteLine(comments[nextComment_].text);
    }
}

template <Pass kPass>
void PassDriver<kPass>::RefuseCommentInside(std::uint16_t address) const {
    const std::vector<UserComment>& comments = run_.plan->comments;
    const std::uint32_t end = run_.reader.PositionAfter();
    for (std::size_t c = nextComment_; c < comments.size() && comments[c].address < end; ++c) {
        // Comments of the run's own (line 0) are no line of the user's.
        if (comments[c].line == 0) continue;
        const ControlError error{run_.options.controlFile, comments[c].line,
                                 "COMMENT at " + VexaHex(comments[c].address) + " lies inside the instruction at " +
                                     VexaHex(address)};
        StopRun(FatalCode::BadControlFile, error.Text());
    }
}

template <Pass kPass>
std::uint32_t PassDriver<kPass>::NextCommentAfter(std::uint16_t address) const {
    for (std::size_t c = nextComment_; c < run_.plan->comments.size(); ++c) {
        if (run_.plan->comments[c].address > address) return run_.plan->comments[c].address;
    }
    return kNoComment;
}

template <Pass kPass>
const UserNumber* PassDriver<kPass>::NumberAt(std::uint16_t address) const {
    const std::vector<UserNumber>& numbers = run_.plan->numbers;
    const auto at = std::lower_bound(numbers.begin(), numbers.end(), address,
                                     [](const UserNumber& n, std::uint16_t a) { return n.address < a; });
    return at != numbers.end() && at->address == address ? &*at : nullptr;
}

template <Pass kPass>
void PassDriver<kPass>::KeepNumbers(Decoded& decoded, const UserNumber* number) {
    if (number == nullptr && run_.options.numbersBelow == 0) return;
    bool marked = false;
    for (int i = 0; i < decoded.referenceCount; ++i) {
        Reference& reference = decoded.references[static_cast<std::size_t>(i)];
        const bool immediateWord = reference.symbolClass == SymbolClass::Address && reference.width == 16 &&
                                   reference.kind == KindImmediate;
        if (!immediateWord) continue;
        if (number != nullptr || reference.value < run_.options.numbersBelow) reference.plainNumber = true;
        marked = true;
    }
    if (number == nullptr || pass_ != Pass::First) return;
    if (!marked) RefuseNumber(*number);
    numbersMet_[static_cast<std::size_t>(number - run_.plan->numbers.data())] = true;
}

template <Pass kPass>
void PassDriver<kPass>::RefuseNumber(const UserNumber& number) const {
    StopRun(FatalCode::BadControlFile,
            ControlError{run_.options.controlFile, number.line,
                         "the instruction at " + VexaHex(number.address) + " holds no 16-bit number"}
                .Text());
}

template <Pass kPass>
void PassDriver<kPass>::RefuseUnusedNumbers() const {
    std::string errors;
    for (std::size_t i = 0; i < numbersMet_.size(); ++i) {
        if (numbersMet_[i]) continue;
        const UserNumber& number = run_.plan->numbers[i];
        if (!errors.empty()) errors += '\n';
        errors += ControlError{run_.options.controlFile, number.line,
                               "no instruction begins at " + VexaHex(number.address)}
                      .Text();
    }
    if (!errors.empty()) StopRun(FatalCode::BadControlFile, errors);
}

template <Pass kPass>
void PassDriver<kPass>::WriteLabelLineOf(int entry) {
    const Label label = LabelOf(run_.symbols, run_.symbols.Entry(entry), SymbolClass::Address, LabelStyle::Symbolic);
    TextWriter& out = *run_.output;
    out.Write(run_.options.indent.View());
    out.Write(label.prefix);
    out.Write(label.digits.View());
    out.WriteLine(":");
}

// The end of the image, the end of the last path, the "T_" labels and the areas.
void FinishFirstPass(DisassemblyRun& run, std::uint16_t lastLineAddress) {
    run.image = {run.options.startAddress, run.reader.PositionAfter()};
    SymbolRecorder(run.symbols, run.console, LabelStyle::Symbolic, Pass::First)
        .Note({run.image.end, 16, KindPathEnd, SymbolClass::Address}, lastLineAddress);
    if (!run.reader.UsesImage()) run.reader.Rewind(run.files, run.inputName.View());
    run.symbols.MarkImmediatesInImage(run.image);
    if (run.plan) {
        run.console.Write(run.plan->report);
        run.analysisReport = run.plan->report;
    } else if (!run.options.disassembleAll) {
        // The analysis reports as text; shown also when it stops the run.
        std::string report;
        try {
            run.areas = AreaCursor(FindProgramAreas(run.symbols, run.image, report));
        } catch (...) {
            run.console.Write(report);
            throw;
        }
        run.console.Write(report);
        run.analysisReport = std::move(report);
    }
}

std::string Counts(long long lines, const DisassemblyRun& run) {
    return std::to_string(lines) + "/" + std::to_string(run.symbols.SymbolCount());
}

}  // namespace

void RunFirstPass(DisassemblyRun& run) {
    run.symbols.ExpectImage(run.reader.ExpectedBytes());
    PassDriver<Pass::First> first(run);
    first.Run();
    FinishFirstPass(run, first.LastLineAddress());
}

void RunPasses(DisassemblyRun& run) {
    const RunOptions& options = run.options;
    if (!options.debuggerMode) RunFirstPass(run);
    PassDriver<Pass::Second> second(run);
    second.Run();
    if (options.debuggerMode) {
        run.console.WriteLine("Lines: " + std::to_string(second.LineCount()));
        if (run.views) FinishViews(run);
        return;
    }
    WriteSymbolList(run.symbols, run.image, options.indent.View(), *run.output);
    run.console.WriteLine("Lines/Symbols: " + Counts(second.LineCount(), run));
    TextWriter& out = *run.output;
    out.Write(options.indent.View());
    out.Write(kTab);
    out.WriteLine(".END");
    out.Write(options.indent.View());
    out.WriteLine("Lines/Symbols: " + Counts(second.LineCount(), run));
    if (run.views) FinishViews(run);
}

}  // namespace vexa::disasm

#include "disasm/pass_driver.h"

#include <algorithm>
#include <string>

#include "disasm/data_lines.h"
#include "disasm/decoder.h"
#include "disasm/instruction_line.h"
#include "disasm/labels.h"
#include "disasm/output_line.h"
#include "disasm/symbol_list.h"

namespace vexa::disasm {

namespace {

constexpr int kLinesPerStar = 100;
constexpr char kTab = '\t';

class PassDriver {
public:
    PassDriver(DisassemblyRun& run, Pass pass)
        : run_(run),
          pass_(pass),
          style_(run.options.debuggerMode ? LabelStyle::Numbers : LabelStyle::Symbolic),
          recorder_(run.symbols, run.console, style_, pass),
          labels_(run.symbols) {}

    void Run();
    long long LineCount() const { return lineCount_; }
    std::uint16_t LastLineAddress() const { return line_.address; }

private:
    void ProduceLine();
    void InstructionLine(std::span<const std::uint8_t> code);
    void DataLine(std::span<const std::uint8_t> code);
    void WriteLabelLine(std::uint16_t address, LabelsFor labels);
    // How many bytes a data line may take: up to the end of the area, up to
    // the next "T_" label, and at most eight.
    int DataLineLimit(std::span<const std::uint8_t> code) const;

    DisassemblyRun& run_;
    Pass pass_;
    LabelStyle style_;
    SymbolRecorder recorder_;
    LabelCursor labels_;
    LineRecord line_;
    long long lineCount_ = 0;
    int starCountdown_ = kLinesPerStar;
};

void PassDriver::Run() {
    run_.reader.StartPass(run_.options.startAddress);
    run_.console.WriteLine();
    if (!run_.options.debuggerMode) run_.console.WriteLine(pass_ == Pass::Second ? "2nd pass" : "1st pass");
    while (!run_.reader.AtEnd()) ProduceLine();
    run_.console.WriteLine();
}

void PassDriver::ProduceLine() {
    CodeReader& reader = run_.reader;
    const std::uint16_t address = reader.Address();
    line_.Clear(address);
    const std::span<const std::uint8_t> code = reader.Ahead();
    if (pass_ == Pass::First) {
        const Decoded decoded = Decode(code, address, run_.options.processor);
        RecordInstruction(decoded, address, reader.PositionAfter(decoded.length), recorder_);
        reader.Take(decoded.length);
    } else if (run_.options.disassembleAll || run_.areas.InProgramArea(address)) {
        InstructionLine(code);
    } else {
        DataLine(code);
    }
    ++lineCount_;
    --starCountdown_;
    if (pass_ == Pass::Second) {
        WriteOutputLine(line_, run_.options.listing, *run_.output);
    }
    if (starCountdown_ == 0) {
        run_.console.Write('*');
        starCountdown_ = kLinesPerStar;
    }
}

void PassDriver::InstructionLine(std::span<const std::uint8_t> code) {
    CodeReader& reader = run_.reader;
    // The label line comes before the instruction records its references.
    WriteLabelLine(line_.address, LabelsFor::Instructions);
    const Decoded decoded = Decode(code, line_.address, run_.options.processor);
    SpellInstruction(decoded, code, reader.PositionAfter(decoded.length), recorder_, style_, line_);
    reader.Take(decoded.length);
}

void PassDriver::DataLine(std::span<const std::uint8_t> code) {
    WriteLabelLine(line_.address, LabelsFor::Data);
    const vexa::disasm::DataLine data = BuildDataLine(code, DataLineLimit(code));
    line_.mnemonic = data.mnemonic;
    line_.operand1 = data.operand.View();
    line_.byteCount = data.length;
    std::copy_n(code.begin(), data.length, line_.codeBytes.begin());
    run_.reader.Take(data.length);
}

int PassDriver::DataLineLimit(std::span<const std::uint8_t> code) const {
    const int available = std::min(static_cast<int>(code.size()), LineRecord::kMaxBytes);
    const std::uint32_t areaEnd = run_.areas.Current().end;
    int limit = 1;
    while (limit < available && run_.reader.PositionAfter(limit) < areaEnd &&
           !labels_.HasLabelAt(static_cast<std::uint16_t>(line_.address + limit), LabelsFor::Data)) {
        ++limit;
    }
    return limit;
}

void PassDriver::WriteLabelLine(std::uint16_t address, LabelsFor labels) {
    if (run_.options.debuggerMode) return;
    const std::optional<int> entry = labels_.AdvanceTo(address, labels);
    if (!entry) return;
    const Label label = LabelOf(run_.symbols.Entry(*entry), SymbolClass::Address, LabelStyle::Symbolic);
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
    run.reader.Rewind(run.files, run.inputName.View());
    run.symbols.MarkImmediatesInImage(run.image);
    if (!run.options.disassembleAll) {
        // The analysis reports as text; shown also when it stops the run.
        std::string report;
        try {
            run.areas = AreaCursor(FindProgramAreas(run.symbols, run.image, report));
        } catch (...) {
            run.console.Write(report);
            throw;
        }
        run.console.Write(report);
    }
}

std::string Counts(long long lines, const DisassemblyRun& run) {
    return std::to_string(lines) + "/" + std::to_string(run.symbols.SymbolCount());
}

}  // namespace

void RunFirstPass(DisassemblyRun& run) {
    PassDriver first(run, Pass::First);
    first.Run();
    FinishFirstPass(run, first.LastLineAddress());
}

void RunPasses(DisassemblyRun& run) {
    const RunOptions& options = run.options;
    if (!options.debuggerMode) RunFirstPass(run);
    PassDriver second(run, Pass::Second);
    second.Run();
    if (options.debuggerMode) {
        run.console.WriteLine("Lines: " + std::to_string(second.LineCount()));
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
}

}  // namespace vexa::disasm

/*
 * Drives one or two passes over a code file and turns each decoded instruction or data line into
 * text. RunPasses runs a pass, prepares the second one if the first only gathered references, then
 * writes the closing lines. Within a pass, ProduceLine takes bytes through ReadByte, which records
 * them in the shared line record and advances the address, and AssembleLine joins that record's
 * fields into the output text. All state lives in the RunContext, so the order matters: StartPass
 * resets the counters, and ResetInput has to rewind the file between passes.
 */
#include "disasm/line_output.h"

#include <algorithm>
#include <string>

#include "disasm/areas.h"
#include "disasm/data_lines.h"
#include "disasm/decoder.h"
#include "disasm/run_context.h"
#include "disasm/symbol_list.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

namespace {

constexpr int kLinesPerStar = 100;
constexpr std::uint32_t kTopOfMemory = 65536;
constexpr char kTab = '\t';
constexpr std::string_view kDigits = "0123456789ABCDEF";

// Flips secondPass, so the flag must be true on entry for a first pass to run; entered as false,
// it gives the second pass straight away. Debugger mode forces it to true, which makes RunPasses
// stop after a single pass.
void StartPass(RunContext& run) {
    RunOptions& options = run.options;
    run.lineCount = 0;
    run.starCountdown = kLinesPerStar;
    run.reader.currentAddress = options.startAddress;
    run.reader.offset = 0;
    if (options.secondPass) run.symbols.labelCursor = run.symbols.Head(SymbolClass::Address);
    options.secondPass = !options.secondPass;
    if (options.debuggerMode) options.secondPass = true;
    run.console.WriteLine();
    if (!options.debuggerMode) run.console.WriteLine(options.secondPass ? "2nd pass" : "1st pass");
}

void ProduceLine(RunContext& run) {
    LineRecord& line = run.line;
    line.lineText.Clear();
    line.mnemonic.Clear();
    line.condition.Clear();
    line.operand1.Clear();
    line.operand2.Clear();
    line.comment.Clear();
    // Taken before decoding, because ReadByte moves currentAddress on with each byte.
    line.lineAddress = run.reader.currentAddress;
    // The old codeBytes stay in place; byteCount alone says how many belong to this line.
    line.byteCount = 0;

    const RunOptions& options = run.options;
    // The first pass decodes for its side effects on the run and writes no line. In the second,
    // disassembleAll short-circuits the test, so AdvanceArea is not called at all.
    if (!options.secondPass) {
        DecodeInstruction(run);
    } else if (options.disassembleAll || AdvanceArea(run)) {
        WriteLabelLine(run, true);
        DecodeInstruction(run);
    } else {
        WriteDataLine(run);
    }
    ++run.lineCount;
    --run.starCountdown;
    if (options.secondPass) {
        AssembleLine(run);
        run.output->WriteLine(line.lineText.View());
    }
    if (run.starCountdown == 0) {
        run.console.Write('*');
        run.starCountdown = kLinesPerStar;
    }
}

std::string Counts(const RunContext& run) {
    return std::to_string(run.lineCount) + "/" + std::to_string(run.symbols.symbolCount);
}

}  // namespace

std::uint32_t PositionAfter(const RunContext& run) {
    // currentAddress has 16 bits and wraps: a start of 16'FF00 with 16'100 bytes read leaves it at
    // 0, while the sum here is 65536.
    if (run.options.startAddress + run.reader.offset == kTopOfMemory) return kTopOfMemory;
    return run.reader.currentAddress;
}

// Tops up the look-ahead buffer without moving currentAddress or offset. The span points into that
// buffer, and ReadByte shifts it, so use the span before the next read.
std::span<const std::uint8_t> PeekBytes(RunContext& run, int n) {
    CodeReader& reader = run.reader;
    n = std::min(n, CodeReader::kMaxAhead);
    while (reader.aheadCount < n && reader.file) {
        const int byte = reader.file->Next();
        if (byte < 0) break;
        reader.ahead[static_cast<std::size_t>(reader.aheadCount++)] = static_cast<std::uint8_t>(byte);
    }
    return std::span<const std::uint8_t>(reader.ahead).first(static_cast<std::size_t>(std::min(n, reader.aheadCount)));
}

void ReadByte(RunContext& run) {
    CodeReader& reader = run.reader;
    int byte = -1;
    if (reader.aheadCount > 0) {
        byte = reader.ahead[0];
        std::copy(reader.ahead.begin() + 1, reader.ahead.end(), reader.ahead.begin());
        --reader.aheadCount;
    } else if (reader.file) {
        byte = reader.file->Next();
    }
    // At the end of the input the byte reads as 0 and neither address, offset nor byteCount moves.
    if (byte < 0) {
        reader.currentByte = 0;
        return;
    }
    reader.currentByte = static_cast<std::uint8_t>(byte);
    LineRecord& line = run.line;
    // Bytes past the eighth are counted but not stored, so readers of codeBytes must clip
    // byteCount as AssembleLine does.
    if (line.byteCount < LineRecord::kMaxBytes) line.codeBytes[static_cast<std::size_t>(line.byteCount)] = reader.currentByte;
    ++line.byteCount;
    ++reader.currentAddress;
    ++reader.offset;
}

void ReadWord(RunContext& run) {
    ReadByte(run);
    const std::uint8_t low = run.reader.currentByte;
    ReadByte(run);
    // Low byte first: 34 12 gives 16'1234.
    run.reader.wordValue = static_cast<std::uint16_t>(low + 256 * run.reader.currentByte);
}

void ResetInput(RunContext& run) {
    if (run.reader.file) run.reader.file->Close();
    run.reader.file.reset();
    // Bytes still held from the old position would otherwise be read ahead of the file's first
    // byte.
    run.reader.aheadCount = 0;
    auto input = run.files.OpenRead(run.inputName.View());
    if (!input) {
        run.options.inputOpen = false;
        FatalError(kCannotResetSource);
    }
    run.reader.file = std::make_unique<ByteReader>(std::move(input));
}

namespace {

// Higher bits are cut off: 16'1234 with code 1 gives "34". With code -2, 16'0A05 starts at shift
// 12, skips one zero and gives "A05"; 0 stops at shift 0 and gives "0".
void AppendHexDigits(BoundedText& text, std::uint32_t value, int widthCode) {
    const int digits = widthCode == 1 || widthCode == -1 ? 2 : 4;
    int shift = (digits - 1) * 4;
    // Leading zeros are skipped, not written and removed: one digit stays.
    if (widthCode < 0) {
        while (shift > 0 && ((value >> shift) & 0xF) == 0) shift -= 4;
    }
    for (; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

BoundedText HexDigits(std::uint32_t value, int widthCode) {
    BoundedText text(20);
    AppendHexDigits(text, value, widthCode);
    return text;
}

// The returned reference is to run.hexText, which the next call overwrites; use HexDigits to hold
// two texts at once.
const BoundedText& HexText(RunContext& run, std::uint32_t value, int widthCode) {
    run.hexText.Clear();
    AppendHexDigits(run.hexText, value, widthCode);
    return run.hexText;
}

void AssembleLine(RunContext& run) {
    LineRecord& line = run.line;
    BoundedText& text = line.lineText;
    text.Clear();
    text += kTab;
    text += line.mnemonic.View();
    if (!line.condition.Empty()) {
        text += ',';
        text += line.condition.View();
    }
    if (!line.operand1.Empty()) {
        text += kTab;
        text += line.operand1.View();
    }
    if (!line.operand2.Empty()) {
        text += ',';
        text += line.operand2.View();
    }
    if (!line.comment.Empty()) {
        text += kTab;
        text += "; ";
        text += line.comment.View();
    }
    if (run.options.listing) {
        BoundedText prefix(60);
        AppendHexDigits(prefix, line.lineAddress, 2);
        prefix += kTab;
        const int shown = std::min(line.byteCount, LineRecord::kMaxBytes);
        for (int i = 0; i < shown; ++i) AppendHexDigits(prefix, line.codeBytes[static_cast<std::size_t>(i)], 1);
        // With tab stops every eight columns the byte field always fills 16: three bytes are 6
        // digits and two tabs, five are 10 digits and one tab, eight need none.
        if (line.byteCount < 4) prefix += kTab;
        if (line.byteCount < 8) prefix += kTab;
        text.Insert(1, prefix.View());
    }
}

void RunPass(RunContext& run) {
    StartPass(run);
    while (!run.reader.AtEnd()) ProduceLine(run);
    run.console.WriteLine();
}

void FinishFirstPass(RunContext& run) {
    RunOptions& options = run.options;
    // Must be read before the next StartPass clears the offset; it can be 65536.
    options.endAddress = PositionAfter(run);
    ReferenceSymbol(run, options.endAddress, 16, KindPathEnd, 0, SymbolClass::Address);
    // The first pass ran until AtEnd, so without reopening the file the second would produce no
    // lines.
    ResetInput(run);
    EndOfFirstPass(run);
}

void RunPasses(RunContext& run) {
    RunOptions& options = run.options;
    RunPass(run);
    if (!options.secondPass) {
        FinishFirstPass(run);
        RunPass(run);
    }
    if (options.debuggerMode) {
        run.console.WriteLine("Lines: " + std::to_string(run.lineCount));
        return;
    }
    WriteSymbolList(run);
    // StartPass zeroes lineCount, so this counts the lines of the last pass, not of both.
    run.console.WriteLine("Lines/Symbols: " + Counts(run));
    TextWriter& out = *run.output;
    out.Write(options.indent.View());
    out.Write(kTab);
    out.WriteLine(".END");
    out.Write(options.indent.View());
    out.WriteLine("Lines/Symbols: " + Counts(run));
}

}  // namespace vexa::disasm

// The flow of execution followed through an image held in memory, before
// the passes: which bytes are instructions (and where each one starts),
// which are data the user named, and which are not known.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "disasm/analysis/inline_data.h"
#include "disasm/analysis/relocation.h"
#include "disasm/decoder.h"
#include "disasm/loaded_image.h"
#include "disasm/processor.h"

namespace vexa::disasm {

enum class ByteUse : std::uint8_t {
    Unknown,
    InstructionStart,
    InstructionPart,
    Data,  // named data: no flow enters it
};

// What led the analysis to the first instruction of a flow: the user's
// word, a vector, a row or an entry of a table, an address the code loads,
// a jump or call (`at` is the address of the table, of the vector, of the
// loading or jumping instruction; `index` counts rows and entries from 1).
enum class FoundBy : std::uint8_t {
    Start, Entry, Pointer, Vector, JumpRow, TableEntry, LoadedAddress, Transfer, AfterInline, Gap,
    Copied,  // a transfer to where code copied elsewhere runs: `index` is that address
    Program,  // a program area of the control file
};
struct Finding {
    FoundBy by = FoundBy::Entry;
    std::uint32_t at = 0;
    std::uint32_t index = 0;
};

// One use per byte of the image's range.
class CodeMap {
public:
    explicit CodeMap(const LoadedImage& image)
        : start_(image.start), uses_(image.bytes.size(), ByteUse::Unknown) {}

    ByteUse Use(std::uint32_t address) const {
        return address >= start_ && address - start_ < uses_.size() ? uses_[address - start_] : ByteUse::Unknown;
    }
    void MarkInstruction(std::uint32_t address, int length);
    void MarkData(std::uint32_t first, std::uint32_t end);
    // Takes back a marking: a search may hold bytes as data while it tries
    // what lies around them.
    void MarkUnknown(std::uint32_t first, std::uint32_t end);
    // Whether every byte of the instruction that would lie there is unknown.
    bool IsFree(std::uint32_t address, int length) const;
    std::uint32_t Start() const { return start_; }
    std::uint32_t End() const { return start_ + static_cast<std::uint32_t>(uses_.size()); }
    // Bytes marked as instructions.
    std::size_t CodeBytes() const;
    // The first byte of each instruction, in the order they were marked:
    // a search looks at what each round added and nothing else.
    std::span<const std::uint32_t> MarkedStarts() const { return marked_; }
    // Takes back the instructions marked after the first `markedCount`, so
    // that candidates that stand or fall together can be marked one by one.
    void TakeBack(std::size_t markedCount);
    // What led to the flow whose first instruction is at `address`; the
    // first word kept. Taken back with the instructions marked after it.
    void NoteFinding(std::uint32_t address, Finding finding);
    std::optional<Finding> FindingAt(std::uint32_t address) const;
    const std::unordered_map<std::uint32_t, Finding>& Findings() const { return findings_; }
    // Code copied elsewhere to run: a transfer to where it runs goes to its
    // bytes in the image. Its run addresses lie outside the image.
    void AddRelocation(Relocation relocation) { relocations_.push_back(relocation); }
    std::span<const Relocation> Relocations() const { return relocations_; }
    // The image address of the code that runs at `address`: itself unless
    // it lies where copied code runs.
    std::uint32_t Located(std::uint32_t address) const { return vexa::disasm::Located(relocations_, address); }

private:
    struct NotedFinding {
        std::uint32_t address;
        std::size_t marked;  // instructions marked when it was noted
    };

    std::uint32_t start_;
    std::vector<ByteUse> uses_;
    std::vector<std::uint32_t> marked_;
    std::unordered_map<std::uint32_t, Finding> findings_;
    std::vector<NotedFinding> notedOrder_;
    std::vector<Relocation> relocations_;
};

// Where the flow goes on after an unconditional call or restart to a
// routine that takes inline bytes: after them, with the bytes marked as
// data (when they are not known otherwise); nothing where it cannot be told.
// `routines` may be none: then every call returns to the next instruction.
struct AfterCall {
    bool goesOn = true;
    std::uint32_t address = 0;
    // The inline bytes: from the call's end up to `address`.
    std::uint32_t inlineFirst = 0;
};
AfterCall FlowAfterCall(const LoadedImage& image, const CodeMap& map, InlineRoutines* routines,
                        const Decoded& decoded, std::uint8_t opcode, std::uint32_t address);

// Block copies that the known code makes of its own bytes to addresses
// outside the image, and then jumps or calls into (a ROM that copies itself
// to RAM and runs there): LD HL,from; LD DE,to; LD BC,count; LDIR in one
// straight flow, with an unconditional jump or call into the copy after it.
// Each is added to the map's relocations once. Returns those added.
std::vector<Relocation> FindBlockCopies(const LoadedImage& image, ProcessorSetting processor, CodeMap& map);

// Follows the flow from each entry, through jumps, calls, restarts and the
// instructions that follow, and marks what it decodes. A flow stops where
// the image or its loaded bytes end, at data, at a known instruction, on
// bytes that are no instruction, and where an instruction would overlap one
// already known; what it decoded up to there stays. Returns the
// instructions added.
// `why` (empty, or one per entry) says what led to each entry.
int TraceFlows(const LoadedImage& image, ProcessorSetting processor, std::span<const std::uint16_t> entries,
               CodeMap& map, InlineRoutines* routines = nullptr, std::span<const Finding> why = {});

// A program area the user names: its bytes are instructions, one after
// another from `first` (the last may reach past `end`), whatever the flow
// does; it stops where the loaded bytes end or a byte is known already.
// Adds where their jumps and calls lead to `targets`, to be followed.
void MarkProgramRange(const LoadedImage& image, ProcessorSetting processor, std::uint32_t first, std::uint32_t end,
                      CodeMap& map, std::vector<std::pair<std::uint16_t, Finding>>& targets);

// Whether execution does not go on with the next instruction. The decoder
// leaves RETI and RETN open (as the listing does), but no flow runs on after them.
bool EndsFlow(const Decoded& decoded);

// Why a candidate flow was not taken.
enum class CandidateVerdict : std::uint8_t {
    Accepted,
    Known,             // the address is already an instruction: nothing to add
    NotInImage,
    NoInstruction,     // bytes that do not decode
    RunsOffImage,      // the flow leaves the image or its loaded bytes
    IntoData,          // the flow enters named data
    Misaligned,        // the flow enters the middle of a known instruction, or overlaps one
    SameByteRun,       // the flow's bytes hold a long run of one value (a fill, not code)
    TextLike,          // most of its bytes are printable, or a run of them letters and spaces: a text
    ErasedLike,        // many of its instructions are 00 (NOP) or FF (RST 38h): cleared or erased bytes
    TooLong,
    TooLittleEvidence, // a gap's flow leads to too little known code
};

// A candidate entry that no known flow reaches: its whole flow is decoded
// on trial and marked only when every instruction of it holds up (each
// decodes, the flow ends in returns, jumps or known code, enters no data,
// meets known code only at an instruction's start, and holds no run of
// kSameByteRun bytes 00 or FF, nor kSameOpcodeRun of another value across
// instructions and their operands, nor kSameInstructionRun one-byte
// instructions of one value, nor what looks like text, nor many
// instructions of one byte 00 or FF). Otherwise the map stays as it was.
// Real code repeats a one-byte instruction up to seven times (ADD HL,HL or
// RRA to move a nibble, ADD A,A five times to multiply by 32: a byte has no
// more bits to shift); a fill does not stop there, and where the run takes
// operands too it is no shift at all.
constexpr int kSameByteRun = 4;
constexpr int kSameOpcodeRun = 5;
constexpr int kSameInstructionRun = 8;
CandidateVerdict TryCandidate(const LoadedImage& image, ProcessorSetting processor, std::uint16_t entry,
                              CodeMap& map);

// Candidates on trial, one after another, with buffers that last from one
// trial to the next (a search tries many candidates in one image).
class CandidateTrials {
public:
    CandidateTrials(const LoadedImage& image, ProcessorSetting processor, InlineRoutines* routines = nullptr);

    // The flows of all `entries` decoded together, as TryCandidate does for
    // one: marked only when every one of them holds up, so that the entries
    // of a table stand or fall together. Known when every entry is known.
    CandidateVerdict Try(std::span<const std::uint16_t> entries, CodeMap& map, std::span<const Finding> why = {});
    // A trial of the unknown bytes from `entry` up to `end`, that nothing
    // leads to: its flows may leave them only for known code, and it is
    // taken only when they jump or call to known code at least
    // `knownTargets` times.
    CandidateVerdict TryGap(std::uint16_t entry, std::uint32_t end, CodeMap& map, Finding why, int knownTargets);
    // After a trial that ended IntoData: the byte of data it met.
    std::uint32_t DataMet() const { return dataMet_; }

private:
    struct TrialInstruction {
        std::uint32_t address;
        std::uint8_t length;
    };

    CandidateVerdict DecodeFlows(std::span<const std::uint16_t> entries, const CodeMap& map,
                                 std::span<const Finding> why);
    CandidateVerdict Follow(std::uint32_t address, Finding why, const CodeMap& map);
    // Whether the known or trial instruction that `address` lies in starts
    // one byte before it and loads or compares an immediate: its opcode is
    // a skip byte (DB 21H before an instruction) that hides the instruction
    // at `address` from the flow that runs through it, and a jump there is
    // the way to that instruction.
    bool HidesInstruction(const CodeMap& map, std::uint32_t address) const;
    // Whether the opcode at `address` loads or compares an immediate.
    bool IsSkipByte(std::uint32_t address) const;
    bool HoldsSameByteRun() const;
    bool LooksLikeText() const;
    bool LooksErased() const;
    // Puts an accepted trial's instructions, inline data and reasons into the map.
    void Adopt(CodeMap& map) const;
    void Forget();

    const LoadedImage& image_;
    ProcessorSetting processor_;
    InlineRoutines* routines_;
    // Inline bytes after the trial's calls: data when the trial is taken.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> inlineData_;
    // Per byte of the image: kInTrial, kTrialStart.
    std::vector<std::uint8_t> flags_;
    std::vector<TrialInstruction> trial_;
    std::vector<std::pair<std::uint32_t, Finding>> pending_;
    // The first instruction of each of the trial's flows, and what led there.
    std::vector<std::pair<std::uint32_t, Finding>> trialFindings_;
    std::uint32_t dataMet_ = 0;
    // Jumps and calls of the trial's flows to the start of a known instruction.
    int knownTargetsMet_ = 0;
    // The bytes a trial may decode: the image, or a gap.
    std::uint32_t limitFirst_ = 0;
    std::uint32_t limitEnd_ = 0x10000;
};

}  // namespace vexa::disasm

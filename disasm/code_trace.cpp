// Following the flow through an image in memory, for trusted entries and on
// trial for candidates.
#include "disasm/code_trace.h"

#include <algorithm>

#include "disasm/decoder.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

namespace {

// The longest instruction, in bytes.
constexpr std::size_t kLongestInstruction = 4;
// A candidate's flow that decodes more instructions than this is no
// routine but a stretch of bytes that happens to decode.
constexpr std::size_t kLongestCandidateFlow = 16384;

// A restart's opcode carries its target in these three bits, which as they stand form a multiple
// of 8 from 0 to 0x38: 0xEF & 0x38 gives 0x28.
constexpr std::uint8_t kRestartBits = 0x38;

// The addresses the instruction passes control to besides the next one.
template <typename Visit>
void ForEachTarget(const Decoded& decoded, std::uint8_t firstByte, Visit visit) {
    for (int i = 0; i < decoded.referenceCount; ++i) {
        const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
        // Both tests are needed: the reference must pass control, not merely read or write, and
        // its value must be an address, not a number of another class.
        if ((reference.kind & KindTransfer) != 0 && reference.symbolClass == SymbolClass::Address) {
            visit(reference.value);
        }
    }
    // The target of a restart is part of the opcode itself, so it is taken from the first byte.
    if (decoded.mnemonic == Mnemonic::Rst) visit(static_cast<std::uint32_t>(firstByte & kRestartBits));
}

}  // namespace

// Indexes without a bounds check, so all `length` bytes must lie inside the map. TryCandidate
// makes sure of that through `claims` before it gets here.
void CodeMap::MarkInstruction(std::uint32_t address, int length) {
    uses_[address - start_] = ByteUse::InstructionStart;
    for (int i = 1; i < length; ++i) uses_[address - start_ + static_cast<std::uint32_t>(i)] = ByteUse::InstructionPart;
}

// `end` is exclusive. The range is clipped to the map at both ends, and inside it every earlier
// mark is overwritten, those of instructions included.
void CodeMap::MarkData(std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t a = std::max(first, start_); a < end && a < End(); ++a) uses_[a - start_] = ByteUse::Data;
}

bool CodeMap::IsFree(std::uint32_t address, int length) const {
    for (int i = 0; i < length; ++i) {
        if (Use(address + static_cast<std::uint32_t>(i)) != ByteUse::Unknown) return false;
    }
    return true;
}

std::size_t CodeMap::CodeBytes() const {
    return static_cast<std::size_t>(std::count_if(uses_.begin(), uses_.end(), [](ByteUse use) {
        return use == ByteUse::InstructionStart || use == ByteUse::InstructionPart;
    }));
}

// Works through a stack of addresses and marks the map as it goes. Loops in the traced program end
// because each decoded instruction turns at least its first byte from Unknown into a mark. The
// result counts instructions newly marked, not bytes.
int TraceFlows(const LoadedImage& image, ProcessorSetting processor, std::span<const std::uint16_t> entries,
               CodeMap& map) {
    std::vector<std::uint32_t> pending(entries.begin(), entries.end());
    int added = 0;
    while (!pending.empty()) {
        // Held in 32 bits, so a step past 16'FFFF gives 16'10000 and does not wrap round to
        // address 0.
        std::uint32_t address = pending.back();
        pending.pop_back();
        while (image.Holds(address) && map.Use(address) == ByteUse::Unknown) {
            const std::span<const std::uint8_t> code = image.From(address, kLongestInstruction);
            const Decoded decoded = Decode(code, static_cast<std::uint16_t>(address), processor);
            // Ends this path only: the instructions marked before it stay, and the other pending
            // addresses are still followed.
            if (decoded.notInstruction || !map.IsFree(address, decoded.length)) break;
            map.MarkInstruction(address, decoded.length);
            ++added;
            // Targets outside the image are stacked too; the condition of the inner loop drops
            // them when they are popped.
            ForEachTarget(decoded, code[0], [&](std::uint32_t target) { pending.push_back(target); });
            if (decoded.endsPath) break;
            address += decoded.length;
        }
    }
    return added;
}

// All or nothing: the flow is gathered in `trial`, `seen` and `startsHere`, and the map is written
// only once every check has passed. Any other verdict leaves the map as it was.
CandidateVerdict TryCandidate(const LoadedImage& image, ProcessorSetting processor, std::uint16_t entry,
                              CodeMap& map) {
    if (!image.Holds(entry)) return CandidateVerdict::NotInImage;
    // An entry in the middle of an instruction or in data is not settled here; the first pass of
    // the loop below turns it into Misaligned or IntoData.
    if (map.Use(entry) == ByteUse::InstructionStart) return CandidateVerdict::Known;
    struct Trial {
        std::uint32_t address;
        std::uint8_t length;
    };
    std::vector<Trial> trial;
    // Bytes of the trial's instructions, and the first byte of each.
    std::vector<bool> seen(map.End() - map.Start(), false);
    std::vector<bool> startsHere(map.End() - map.Start(), false);
    std::vector<std::uint32_t> pending{entry};
    // A byte outside the map counts as claimed, which also keeps the index into `seen` within its
    // bounds.
    auto claims = [&](std::uint32_t address, int length) {
        for (int i = 0; i < length; ++i) {
            const std::uint32_t a = address + static_cast<std::uint32_t>(i);
            if (a < map.Start() || a >= map.End() || seen[a - map.Start()]) return true;
        }
        return false;
    };
    while (!pending.empty()) {
        std::uint32_t address = pending.back();
        pending.pop_back();
        for (;;) {
            if (address >= map.Start() && address < map.End() && seen[address - map.Start()]) {
                // Met its own flow: fine at an instruction's start only.
                if (!startsHere[address - map.Start()]) return CandidateVerdict::Misaligned;
                break;
            }
            if (!image.Holds(address)) return CandidateVerdict::RunsOffImage;
            const ByteUse use = map.Use(address);
            // Joining code that is already known ends this path well, as that code needs no second
            // trial.
            if (use == ByteUse::InstructionStart) break;
            if (use == ByteUse::InstructionPart) return CandidateVerdict::Misaligned;
            if (use == ByteUse::Data) return CandidateVerdict::IntoData;
            const std::span<const std::uint8_t> code = image.From(address, kLongestInstruction);
            const Decoded decoded = Decode(code, static_cast<std::uint16_t>(address), processor);
            if (decoded.notInstruction) {
                // Fewer than four bytes up to the end of the image mean that the instruction may
                // be cut off there; with all four at hand the bytes themselves are at fault.
                return code.size() < kLongestInstruction && address + code.size() >= image.End()
                           ? CandidateVerdict::RunsOffImage
                           : CandidateVerdict::NoInstruction;
            }
            // Starts at 1 because the first byte was found to be Unknown above.
            for (int i = 1; i < decoded.length; ++i) {
                const ByteUse part = map.Use(address + static_cast<std::uint32_t>(i));
                if (part == ByteUse::Data) return CandidateVerdict::IntoData;
                if (part != ByteUse::Unknown) return CandidateVerdict::Misaligned;
            }
            // Catches an instruction that runs into one of this same trial: three bytes at 16'0100
            // clash with an instruction already taken at 16'0102.
            if (claims(address, decoded.length)) return CandidateVerdict::Misaligned;
            for (int i = 0; i < decoded.length; ++i) seen[address + static_cast<std::uint32_t>(i) - map.Start()] = true;
            startsHere[address - map.Start()] = true;
            trial.push_back({address, decoded.length});
            // Tested after the push, so 16384 instructions still pass and the next one fails.
            if (trial.size() > kLongestCandidateFlow) return CandidateVerdict::TooLong;
            // A target outside the image is left out and does not count against the candidate,
            // whereas running on past the image does.
            ForEachTarget(decoded, code[0], [&](std::uint32_t target) {
                if (image.Holds(target)) pending.push_back(target);
            });
            if (decoded.endsPath) break;
            address += decoded.length;
        }
    }
    // A run of equal bytes inside the flow's instructions: a fill, not code.
    std::sort(trial.begin(), trial.end(), [](const Trial& a, const Trial& b) { return a.address < b.address; });
    int run = 0;
    int previous = -1;
    std::uint32_t expected = 0;
    for (const Trial& t : trial) {
        // A gap between instructions breaks the run, since only neighbouring bytes can form a
        // fill. The -1 equals no byte value, so the next byte starts again at 1.
        if (t.address != expected) {
            run = 0;
            previous = -1;
        }
        for (std::uint32_t a = t.address; a < t.address + t.length; ++a) {
            const int value = image.At(a);
            // The count carries over from one instruction to the next when they adjoin: the bytes
            // 5, 7, 7, 7 give 1, 1, 2, 3.
            run = value == previous ? run + 1 : 1;
            previous = value;
            if (run >= kSameByteRun) return CandidateVerdict::SameByteRun;
        }
        expected = t.address + t.length;
    }
    for (const Trial& t : trial) map.MarkInstruction(t.address, t.length);
    return CandidateVerdict::Accepted;
}

}  // namespace vexa::disasm

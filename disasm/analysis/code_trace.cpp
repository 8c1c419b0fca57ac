// Following the flow through an image in memory, for trusted entries and on
// trial for candidates.
#include "disasm/analysis/code_trace.h"

#include <algorithm>

#include "disasm/decoder.h"
#include "disasm/instruction_facts.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

namespace {

// The longest instruction, in bytes.
constexpr std::size_t kLongestInstruction = 4;
// A candidate's flow that decodes more instructions than this is no
// routine but a stretch of bytes that happens to decode.
constexpr std::size_t kLongestCandidateFlow = 16384;

constexpr std::uint8_t kRestartBits = 0x38;

// The flags a trial keeps per byte.
constexpr std::uint8_t kInTrial = 1;     // a byte of a trial instruction
constexpr std::uint8_t kTrialStart = 2;  // the first byte of one
constexpr std::uint8_t kTrialInline = 4; // a byte after one of the trial's calls that the routine takes

// A flow of at least kShortestTextLike bytes of which more than
// kTextLikeQuarters quarters are printable characters is a text: in code
// they are no more than about half.
constexpr std::size_t kShortestTextLike = 8;
constexpr std::size_t kTextLikeQuarters = 3;
// So are this many letters and spaces in a row: in code (LD r,r' of a few
// registers) they hardly ever follow one another.
constexpr std::size_t kLetterRun = 6;

// NOP and RST 38h are rare in code, and all that a stretch of cleared or
// erased bytes decodes to: a flow where at least kLeastErasedLike of them
// make more than one instruction in kErasedLikeShare is no code.
constexpr std::size_t kLeastErasedLike = 2;
constexpr std::size_t kErasedLikeShare = 8;
constexpr std::uint8_t kClearedByte = 0x00;
constexpr std::uint8_t kErasedByte = 0xFF;

// The addresses the instruction passes control to besides the next one.
// Each is where its code lies in the image (see CodeMap::Located).
template <typename Visit>
void ForEachTarget(const CodeMap& map, const Decoded& decoded, std::uint8_t firstByte, Visit visit) {
    for (int i = 0; i < decoded.referenceCount; ++i) {
        const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
        if ((reference.kind & KindTransfer) != 0 && reference.symbolClass == SymbolClass::Address) {
            visit(map.Located(reference.value));
        }
    }
    if (decoded.mnemonic == Mnemonic::Rst) visit(map.Located(static_cast<std::uint32_t>(firstByte & kRestartBits)));
}

}  // namespace

// Whether a jump or call of a trial is evidence of code when it reaches
// known code: a restart is one byte that data holds often (FF), and the
// conditions of parity and sign are rare on calls and jumps of real code,
// while the address bytes of a table decode to them (EC, E4, F4, FC...).
bool IsEvidence(const Decoded& decoded) {
    constexpr std::uint8_t kParityOdd = 5, kParityEven = 6, kPlus = 7, kMinus = 8;
    if (decoded.mnemonic == Mnemonic::Rst) return false;
    const std::uint8_t c = decoded.condition;
    return c != kParityOdd && c != kParityEven && c != kPlus && c != kMinus;
}

bool EndsFlow(const Decoded& decoded) {
    return decoded.endsPath || decoded.mnemonic == Mnemonic::RetI || decoded.mnemonic == Mnemonic::RetN;
}

void CodeMap::MarkInstruction(std::uint32_t address, int length) {
    marked_.push_back(address);
    uses_[address - start_] = ByteUse::InstructionStart;
    for (int i = 1; i < length; ++i) uses_[address - start_ + static_cast<std::uint32_t>(i)] = ByteUse::InstructionPart;
}

void CodeMap::MarkData(std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t a = std::max(first, start_); a < end && a < End(); ++a) uses_[a - start_] = ByteUse::Data;
}

void CodeMap::MarkUnknown(std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t a = std::max(first, start_); a < end && a < End(); ++a) uses_[a - start_] = ByteUse::Unknown;
}

void CodeMap::NoteFinding(std::uint32_t address, Finding finding) {
    if (findings_.emplace(address, finding).second) notedOrder_.push_back({address, marked_.size()});
}

std::optional<Finding> CodeMap::FindingAt(std::uint32_t address) const {
    const auto found = findings_.find(address);
    return found == findings_.end() ? std::nullopt : std::optional<Finding>(found->second);
}

void CodeMap::TakeBack(std::size_t markedCount) {
    while (!notedOrder_.empty() && notedOrder_.back().marked >= markedCount) {
        findings_.erase(notedOrder_.back().address);
        notedOrder_.pop_back();
    }
    while (marked_.size() > markedCount) {
        std::uint32_t a = marked_.back() - start_;
        marked_.pop_back();
        uses_[a] = ByteUse::Unknown;
        while (++a < uses_.size() && uses_[a] == ByteUse::InstructionPart) uses_[a] = ByteUse::Unknown;
    }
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

// A prefixed instruction that the notation has no form for (an undocumented
// one, such as LD IYH,D), whole in the image: a trusted flow goes on after
// it, since the processor does, and its line is a list of its bytes.
bool IsUndocumented(const Decoded& decoded, std::span<const std::uint8_t> code) {
    constexpr std::uint8_t kPrefixes[] = {0xCB, 0xDD, 0xED, 0xFD};
    const bool prefixed = std::find(std::begin(kPrefixes), std::end(kPrefixes), code[0]) != std::end(kPrefixes);
    return prefixed && decoded.length >= 2 && decoded.length < code.size();
}

AfterCall FlowAfterCall(const LoadedImage& image, const CodeMap& map, InlineRoutines* routines,
                        const Decoded& decoded, std::uint8_t opcode, std::uint32_t address) {
    const std::uint32_t next = address + decoded.length;
    if (routines == nullptr || decoded.condition != 0 ||
        (decoded.mnemonic != Mnemonic::Call && decoded.mnemonic != Mnemonic::Rst)) {
        return {true, next, next};
    }
    std::uint32_t routine = opcode & kRestartBits;
    if (decoded.mnemonic == Mnemonic::Call) {
        for (int i = 0; i < decoded.referenceCount; ++i) {
            const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
            if ((reference.kind & KindTransfer) != 0) routine = reference.value;
        }
    }
    routine = map.Located(routine);
    // A call or restart to address 0 outside the image is a reset (a CP/M
    // program's warm boot): it does not come back.
    if (routine == 0 && !image.Holds(0)) return {false, next, next};
    const std::optional<std::uint32_t> after = AfterInline(image, routines->Of(routine), next);
    if (!after) return {false, next, next};
    return {true, *after, next};
}

bool CandidateTrials::IsSkipByte(std::uint32_t address) const {
    const DecodeStep& step = StepOf(Page::Main, image_.At(address), processor_.processor);
    return step.action == Action::Decode && (step.firstForm == Form::Immediate8 || step.firstForm == Form::Immediate16);
}

bool CandidateTrials::HidesInstruction(const CodeMap& map, std::uint32_t address) const {
    if (address == image_.start) return false;
    const bool knownStart = map.Use(address - 1) == ByteUse::InstructionStart;
    const bool trialStart = address - 1 >= image_.start && (flags_[address - 1 - image_.start] & kTrialStart) != 0;
    return (knownStart || trialStart) && IsSkipByte(address - 1);
}

int TraceFlows(const LoadedImage& image, ProcessorSetting processor, std::span<const std::uint16_t> entries,
               CodeMap& map, InlineRoutines* routines, std::span<const Finding> why) {
    std::vector<std::pair<std::uint32_t, Finding>> pending;
    for (std::size_t i = 0; i < entries.size(); ++i) pending.emplace_back(entries[i], i < why.size() ? why[i] : Finding{});
    int added = 0;
    while (!pending.empty()) {
        auto [address, finding] = pending.back();
        pending.pop_back();
        bool first = true;
        while (image.Holds(address) && map.Use(address) == ByteUse::Unknown) {
            const std::span<const std::uint8_t> code = image.From(address, kLongestInstruction);
            const Decoded decoded = Decode(code, static_cast<std::uint16_t>(address), processor);
            if ((decoded.notInstruction && !IsUndocumented(decoded, code)) || !map.IsFree(address, decoded.length)) break;
            if (first) map.NoteFinding(address, finding);
            first = false;
            map.MarkInstruction(address, decoded.length);
            ++added;
            const std::uint32_t from = address;
            ForEachTarget(map, decoded, code[0], [&](std::uint32_t target) {
                pending.emplace_back(target, Finding{FoundBy::Transfer, from});
            });
            if (EndsFlow(decoded)) break;
            const AfterCall after = FlowAfterCall(image, map, routines, decoded, code[0], address);
            if (!after.goesOn) break;
            if (after.address != after.inlineFirst) {
                if (!map.IsFree(after.inlineFirst, static_cast<int>(after.address - after.inlineFirst))) break;
                map.MarkData(after.inlineFirst, after.address);
                finding = {FoundBy::AfterInline, address};
                first = true;
            }
            address = after.address;
        }
    }
    return added;
}

namespace {

// How far back from an LDIR its loads are looked for, and how far on the
// jump into the copy.
constexpr int kCopySetUp = 8;
constexpr int kCopyToJump = 16;

Decoded DecodeKnown(const LoadedImage& image, ProcessorSetting processor, std::uint32_t address) {
    return Decode(image.From(address, kLongestInstruction), static_cast<std::uint16_t>(address), processor);
}

// The start of the known instruction that ends right before `address`, when
// the flow runs from it into `address`.
std::optional<std::uint32_t> StraightBefore(const LoadedImage& image, ProcessorSetting processor, const CodeMap& map,
                                            std::uint32_t address) {
    std::uint32_t before = address;
    do {
        if (before <= map.Start()) return std::nullopt;
        --before;
    } while (map.Use(before) == ByteUse::InstructionPart);
    if (map.Use(before) != ByteUse::InstructionStart) return std::nullopt;
    const Decoded decoded = DecodeKnown(image, processor, before);
    if (before + decoded.length != address || EndsFlow(decoded) || decoded.mnemonic == Mnemonic::Call ||
        decoded.mnemonic == Mnemonic::Rst) {
        return std::nullopt;
    }
    for (int i = 0; i < decoded.referenceCount; ++i) {
        if ((decoded.references[static_cast<std::size_t>(i)].kind & KindTransfer) != 0) return std::nullopt;
    }
    return before;
}

}  // namespace

std::vector<Relocation> FindBlockCopies(const LoadedImage& image, ProcessorSetting processor, CodeMap& map) {
    std::vector<Relocation> added;
    const std::size_t marked = map.MarkedStarts().size();
    for (std::size_t i = 0; i < marked; ++i) {
        const std::uint32_t copy = map.MarkedStarts()[i];
        if (map.Use(copy) != ByteUse::InstructionStart) continue;
        const Decoded ldir = DecodeKnown(image, processor, copy);
        if (ldir.mnemonic != Mnemonic::Ldir) continue;
        // The pairs' values, from the loads before it in its straight flow:
        // a pair set there otherwise than by a load of a constant is not known.
        constexpr std::uint8_t kCopyPairs[] = {kPairHl, kPairDe, kPairBc};
        std::optional<std::uint16_t> values[3];
        bool lost[3] = {false, false, false};
        std::optional<std::uint32_t> at = copy;
        for (int step = 0; step < kCopySetUp && (at = StraightBefore(image, processor, map, *at)); ++step) {
            const Decoded decoded = DecodeKnown(image, processor, *at);
            const std::optional<PairLoad> load = LoadOfPair(decoded);
            const std::uint8_t written = PairsWritten(decoded);
            for (std::size_t k = 0; k < 3; ++k) {
                if ((written & kCopyPairs[k]) == 0 || values[k] || lost[k]) continue;
                if (load && load->pair == kCopyPairs[k]) {
                    values[k] = load->value;
                } else {
                    lost[k] = true;
                }
            }
        }
        const std::optional<std::uint16_t>& from = values[0];
        const std::optional<std::uint16_t>& to = values[1];
        const std::optional<std::uint16_t>& count = values[2];
        if (!from || !to || !count || *count == 0) continue;
        const Relocation relocation{*to, *to + std::uint32_t{*count}, *from};
        const bool copiesImage = image.Holds(*from) && image.Holds(*from + *count - 1u) && *from + *count <= image.End();
        const bool runsOutside = relocation.runEnd <= image.start || relocation.runFirst >= image.End();
        const bool known = std::any_of(map.Relocations().begin(), map.Relocations().end(), [&](const Relocation& r) {
            return relocation.runEnd > r.runFirst && relocation.runFirst < r.runEnd;
        });
        if (!copiesImage || !runsOutside || known || relocation.runEnd > 0x10000) continue;
        // A jump or call into the copy soon after.
        std::uint32_t next = copy + ldir.length;
        bool entered = false;
        for (int step = 0; step < kCopyToJump && image.Holds(next) && !entered; ++step) {
            const Decoded decoded = DecodeKnown(image, processor, next);
            if (decoded.notInstruction) break;
            for (int r = 0; r < decoded.referenceCount; ++r) {
                const Reference& reference = decoded.references[static_cast<std::size_t>(r)];
                entered = entered || (decoded.condition == 0 && (reference.kind & KindTransfer) != 0 &&
                                      reference.value >= relocation.runFirst && reference.value < relocation.runEnd);
            }
            if (EndsFlow(decoded)) break;
            next += decoded.length;
        }
        if (!entered) continue;
        map.AddRelocation(relocation);
        added.push_back(relocation);
    }
    return added;
}

void MarkProgramRange(const LoadedImage& image, ProcessorSetting processor, std::uint32_t first, std::uint32_t end,
                      CodeMap& map, std::vector<std::pair<std::uint16_t, Finding>>& targets) {
    std::uint32_t address = first;
    while (address < end && image.Holds(address)) {
        const std::span<const std::uint8_t> code = image.From(address, kLongestInstruction);
        const Decoded decoded = Decode(code, static_cast<std::uint16_t>(address), processor);
        if (!map.IsFree(address, decoded.length)) break;
        map.MarkInstruction(address, decoded.length);
        const std::uint32_t from = address;
        ForEachTarget(map, decoded, code[0], [&](std::uint32_t target) {
            targets.emplace_back(static_cast<std::uint16_t>(target), Finding{FoundBy::Transfer, from});
        });
        address += decoded.length;
    }
}

CandidateVerdict TryCandidate(const LoadedImage& image, ProcessorSetting processor, std::uint16_t entry,
                              CodeMap& map) {
    CandidateTrials trials(image, processor);
    return trials.Try(std::span<const std::uint16_t>(&entry, 1), map);
}

CandidateTrials::CandidateTrials(const LoadedImage& image, ProcessorSetting processor, InlineRoutines* routines)
    : image_(image), processor_(processor), routines_(routines), flags_(image.bytes.size(), 0) {}

CandidateVerdict CandidateTrials::TryGap(std::uint16_t entry, std::uint32_t end, CodeMap& map, Finding why,
                                         int knownTargets) {
    limitFirst_ = entry;
    limitEnd_ = end;
    CandidateVerdict verdict = DecodeFlows(std::span<const std::uint16_t>(&entry, 1), map, std::span<const Finding>(&why, 1));
    limitFirst_ = 0;
    limitEnd_ = 0x10000;
    if (verdict == CandidateVerdict::Accepted && knownTargetsMet_ < knownTargets) verdict = CandidateVerdict::TooLittleEvidence;
    if (verdict == CandidateVerdict::Accepted) Adopt(map);
    Forget();
    return verdict;
}

CandidateVerdict CandidateTrials::Try(std::span<const std::uint16_t> entries, CodeMap& map,
                                      std::span<const Finding> why) {
    const CandidateVerdict verdict = DecodeFlows(entries, map, why);
    if (verdict == CandidateVerdict::Accepted) Adopt(map);
    Forget();
    return verdict;
}

void CandidateTrials::Adopt(CodeMap& map) const {
    for (const auto& [address, finding] : trialFindings_) map.NoteFinding(address, finding);
    for (const TrialInstruction& t : trial_) map.MarkInstruction(t.address, t.length);
    for (const auto& [first, end] : inlineData_) map.MarkData(first, end);
}

void CandidateTrials::Forget() {
    for (const TrialInstruction& t : trial_) {
        for (std::uint32_t a = t.address; a < t.address + t.length; ++a) flags_[a - image_.start] = 0;
    }
    for (const auto& [first, end] : inlineData_) {
        for (std::uint32_t a = first; a < end; ++a) flags_[a - image_.start] = 0;
    }
    inlineData_.clear();
    trial_.clear();
    pending_.clear();
    trialFindings_.clear();
    knownTargetsMet_ = 0;
}

CandidateVerdict CandidateTrials::DecodeFlows(std::span<const std::uint16_t> entries, const CodeMap& map,
                                              std::span<const Finding> why) {
    bool known = true;
    for (const std::uint16_t entry : entries) {
        if (!image_.Holds(entry)) return CandidateVerdict::NotInImage;
        if (map.Use(entry) != ByteUse::InstructionStart) known = false;
    }
    if (known) return CandidateVerdict::Known;
    pending_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) pending_.emplace_back(entries[i], i < why.size() ? why[i] : Finding{});
    while (!pending_.empty()) {
        const auto [address, finding] = pending_.back();
        pending_.pop_back();
        const CandidateVerdict verdict = Follow(address, finding, map);
        if (verdict != CandidateVerdict::Accepted) return verdict;
    }
    if (HoldsSameByteRun()) return CandidateVerdict::SameByteRun;
    if (LooksLikeText()) return CandidateVerdict::TextLike;
    return LooksErased() ? CandidateVerdict::ErasedLike : CandidateVerdict::Accepted;
}

// One straight stretch of a trial's flow, from `address` to where it ends
// or meets known code or itself; the transfers on the way wait in pending_.
CandidateVerdict CandidateTrials::Follow(std::uint32_t address, Finding why, const CodeMap& map) {
    bool first = true;
    const auto inImageRange = [&](std::uint32_t a) { return a >= image_.start && a < image_.End(); };
    for (;;) {
        if (inImageRange(address) && (flags_[address - image_.start] & kTrialInline) != 0) return CandidateVerdict::Misaligned;
        if (inImageRange(address) && (flags_[address - image_.start] & kInTrial) != 0) {
            // Met its own flow: fine at an instruction's start, and at the
            // instruction that a skip byte of its own hides.
            return (flags_[address - image_.start] & kTrialStart) != 0 || HidesInstruction(map, address)
                       ? CandidateVerdict::Accepted
                       : CandidateVerdict::Misaligned;
        }
        if (!image_.Holds(address)) return CandidateVerdict::RunsOffImage;
        const ByteUse use = map.Use(address);
        if (use == ByteUse::InstructionStart) return CandidateVerdict::Accepted;
        if (use == ByteUse::InstructionPart) {
            return HidesInstruction(map, address) ? CandidateVerdict::Accepted : CandidateVerdict::Misaligned;
        }
        if (use == ByteUse::Data) {
            dataMet_ = address;
            return CandidateVerdict::IntoData;
        }
        if (address < limitFirst_ || address >= limitEnd_) return CandidateVerdict::Misaligned;
        const std::span<const std::uint8_t> code = image_.From(address, kLongestInstruction);
        const Decoded decoded = Decode(code, static_cast<std::uint16_t>(address), processor_);
        if (decoded.notInstruction) {
            return code.size() < kLongestInstruction && address + code.size() >= image_.End()
                       ? CandidateVerdict::RunsOffImage
                       : CandidateVerdict::NoInstruction;
        }
        for (std::uint32_t a = address + 1; a < address + decoded.length; ++a) {
            const ByteUse part = map.Use(a);
            if (part == ByteUse::Data) {
                dataMet_ = a;
                return CandidateVerdict::IntoData;
            }
            if (part != ByteUse::Unknown) return CandidateVerdict::Misaligned;
        }
        // A skip byte: the flow that runs into it passes over the
        // instruction that the trial found after it; the byte stays unknown.
        if (inImageRange(address + 1) && (flags_[address + 1 - image_.start] & kTrialStart) != 0 && IsSkipByte(address)) {
            return CandidateVerdict::Accepted;
        }
        for (std::uint32_t a = address; a < address + decoded.length; ++a) {
            if (!inImageRange(a) || (flags_[a - image_.start] & (kInTrial | kTrialInline)) != 0) {
                return CandidateVerdict::Misaligned;
            }
        }
        // Recorded before the next check, so that Forget clears its flags.
        if (first) trialFindings_.emplace_back(address, why);
        first = false;
        trial_.push_back({address, decoded.length});
        for (std::uint32_t a = address; a < address + decoded.length; ++a) flags_[a - image_.start] = kInTrial;
        flags_[address - image_.start] |= kTrialStart;
        if (trial_.size() > kLongestCandidateFlow) return CandidateVerdict::TooLong;
        const std::uint32_t from = address;
        ForEachTarget(map, decoded, code[0], [&](std::uint32_t target) {
            if (!image_.Holds(target)) return;
            if (map.Use(target) == ByteUse::InstructionStart && IsEvidence(decoded)) ++knownTargetsMet_;
            pending_.emplace_back(target, Finding{FoundBy::Transfer, from});
        });
        if (EndsFlow(decoded)) return CandidateVerdict::Accepted;
        const AfterCall after = FlowAfterCall(image_, map, routines_, decoded, code[0], address);
        if (!after.goesOn) return CandidateVerdict::Accepted;
        if (after.address != after.inlineFirst) {
            // The inline bytes are the trial's, as data: no flow of it may run into them.
            for (std::uint32_t a = after.inlineFirst; a < after.address; ++a) {
                if (map.Use(a) != ByteUse::Unknown || flags_[a - image_.start] != 0) return CandidateVerdict::Misaligned;
            }
            inlineData_.emplace_back(after.inlineFirst, after.address);
            for (std::uint32_t a = after.inlineFirst; a < after.address; ++a) flags_[a - image_.start] = kTrialInline;
            why = {FoundBy::AfterInline, address};
            first = true;
        }
        address = after.address;
    }
}

// A run of equal bytes inside the trial's instructions: a fill, not code.
// A run may reach back into the instructions just before, when they are
// the trial's too.
bool CandidateTrials::HoldsSameByteRun() const {
    for (const TrialInstruction& t : trial_) {
        for (std::uint32_t a = t.address; a < t.address + t.length; ++a) {
            const std::uint8_t value = image_.At(a);
            const bool filler = value == kClearedByte || value == kErasedByte;
            // Whether every byte of the run so far is a one-byte instruction of the trial.
            const auto wholeInstruction = [&](std::uint32_t b) {
                const bool starts = (flags_[b - image_.start] & kTrialStart) != 0;
                const bool endsThere = b + 1 >= image_.End() || (flags_[b + 1 - image_.start] & kInTrial) == 0 ||
                                       (flags_[b + 1 - image_.start] & kTrialStart) != 0;
                return starts && endsThere;
            };
            bool instructions = wholeInstruction(a);
            int run = 1;
            for (std::uint32_t b = a; b > image_.start && (flags_[b - 1 - image_.start] & kInTrial) != 0 &&
                                      image_.At(b - 1) == value;
                 --b) {
                ++run;
                instructions = instructions && wholeInstruction(b - 1);
                const int longest = filler ? kSameByteRun : instructions ? kSameInstructionRun : kSameOpcodeRun;
                if (run >= longest) return true;
            }
        }
    }
    return false;
}

bool CandidateTrials::LooksLikeText() const {
    const auto isLetter = [](std::uint8_t byte) {
        return byte == ' ' || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    };
    const auto inTrial = [&](std::uint32_t a) { return (flags_[a - image_.start] & kInTrial) != 0; };
    std::size_t bytes = 0;
    std::size_t printable = 0;
    for (const TrialInstruction& t : trial_) {
        for (std::uint32_t a = t.address; a < t.address + t.length; ++a) {
            const std::uint8_t byte = image_.At(a);
            printable += byte >= 0x20 && byte < 0x7F ? 1 : 0;
            // A word or two of text that the flow runs through, among code:
            // counted from where a run of letters and spaces starts.
            if (!isLetter(byte) || (a > image_.start && inTrial(a - 1) && isLetter(image_.At(a - 1)))) continue;
            std::size_t run = 0;
            for (std::uint32_t b = a; b < image_.End() && inTrial(b) && isLetter(image_.At(b)); ++b) {
                if (++run >= kLetterRun) return true;
            }
        }
        bytes += t.length;
    }
    return bytes >= kShortestTextLike && printable * 4 > bytes * kTextLikeQuarters;
}

bool CandidateTrials::LooksErased() const {
    std::size_t erased = 0;
    for (const TrialInstruction& t : trial_) {
        const std::uint8_t opcode = image_.At(t.address);
        erased += t.length == 1 && (opcode == kClearedByte || opcode == kErasedByte) ? 1 : 0;
    }
    return erased >= kLeastErasedLike && erased * kErasedLikeShare > trial_.size();
}

}  // namespace vexa::disasm

// The deeper code analysis: candidates of each kind, found in the image and
// in the code known so far, and tried until a round finds nothing new.
#include "disasm/analysis/deep_analysis.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "disasm/decoder.h"
#include "disasm/instruction_facts.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

namespace {

// Where execution enters a ROM at 0 besides its start: the restarts and the
// non-maskable interrupt (the restart at 38h is also the interrupt of mode 1).
constexpr std::uint16_t kVectors[] = {0x0000, 0x0008, 0x0010, 0x0018, 0x0020, 0x0028, 0x0030, 0x0038, 0x0066};
static_assert(std::size(kVectors) == 9);

constexpr std::size_t kLongestInstruction = 4;
// How far a straight flow is followed from a load to the jump or push that
// uses the pair, and from the push to the return that uses the address.
constexpr int kLongestStraightFlow = 16;
// How many instructions of a routine called on the way are read to see which
// pairs it keeps.
constexpr int kLongestRoutineRead = 32;
// A gap is tried when it is at least this long, and its flow taken when it
// jumps or calls to known code at least this often.
constexpr std::uint32_t kShortestGap = 4;
constexpr int kGapEvidence = 3;

// The pairs that hold a value derived from one that `carriers` held, after
// the instruction: a load through a carrier makes its register's pair one,
// a value of its own (loaded, popped or exchanged with the stack) ends one,
// and EX DE,HL swaps them. Other changes (arithmetic) keep a carrier.
std::uint8_t Carriers(const Decoded& decoded, std::uint8_t carriers) {
    if (const std::optional<PairLoad> load = LoadOfPair(decoded)) return carriers & ~load->pair;
    if (const std::optional<LoadThrough> through = LoadThroughPair(decoded)) {
        return (carriers & through->pointer) != 0 ? carriers | through->loaded : carriers;
    }
    if (const std::uint8_t fromStack = PairFromStack(decoded); fromStack != 0) return carriers & ~fromStack;
    if (ExchangesDeHl(decoded)) {
        const std::uint8_t swapped = ((carriers & kPairDe) != 0 ? kPairHl : 0) | ((carriers & kPairHl) != 0 ? kPairDe : 0);
        return static_cast<std::uint8_t>((carriers & ~(kPairDe | kPairHl)) | swapped);
    }
    return carriers;
}

bool IsReturn(Mnemonic mnemonic) {
    return mnemonic == Mnemonic::Ret || mnemonic == Mnemonic::RetI || mnemonic == Mnemonic::RetN;
}

bool IsCall(Mnemonic mnemonic) { return mnemonic == Mnemonic::Call || mnemonic == Mnemonic::Rst; }

// Whether the instruction may pass control elsewhere: a jump, call or return of any kind.
bool IsTransfer(const Decoded& decoded) {
    if (IsCall(decoded.mnemonic) || IsReturn(decoded.mnemonic) || decoded.mnemonic == Mnemonic::DjNe) return true;
    for (int i = 0; i < decoded.referenceCount; ++i) {
        if ((decoded.references[static_cast<std::size_t>(i)].kind & KindTransfer) != 0) return true;
    }
    return false;
}

std::string Counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Which kind of candidate an address was.
enum class Kind : std::uint8_t { Vector, LoadedAddress, RelativeCall };

// A routine that takes one inline byte is judged to make relative calls
// when the known code calls it this often, and the routines at all but one
// in kRelativeCallShare of the distances hold up.
constexpr int kLeastRelativeCalls = 4;
constexpr std::size_t kRelativeCallShare = 10;

// The search over one image: what was tried, so that no round tries it again.
class Search {
public:
    Search(const LoadedImage& image, ProcessorSetting processor, CodeMap& map, InlineRoutines* routines)
        : image_(image),
          processor_(processor),
          map_(map),
          routines_(routines),
          trials_(image, processor, routines),
          tableQueued_(kAddresses),
          targeted_(kAddresses),
          named_(kAddresses),
          variables_(kAddresses),
          rejected_(kAddresses),
          gapTried_(kAddresses) {}

    // Vectors and jump rows first, then, round by round, the addresses that
    // new code loads, and the tables it loads the address of.
    DeepFindings Run() {
        if (image_.start == 0) {
            for (const std::uint16_t vector : kVectors) Candidate(vector, Kind::Vector, {FoundBy::Vector, vector});
        }
        FindJumpTables();
        do {
            do {
                do {
                    do {
                        ScanNewCode();
                    } while (NextPointerTable());
                } while (GrowTables());
            } while (JudgeRelativeCalls());
        } while (TryGaps());
        findings_.pointerTables = static_cast<int>(findings_.tables.size());
        for (const PointerTable& table : findings_.tables) findings_.pointerEntries += static_cast<int>(table.end - table.first) / 2;
        std::sort(findings_.tables.begin(), findings_.tables.end(),
                  [](const PointerTable& a, const PointerTable& b) { return a.first < b.first; });
        return findings_;
    }

private:
    static constexpr std::size_t kAddresses = 0x10000;

    Decoded DecodeAt(std::uint32_t address, std::span<const std::uint8_t>& code) const {
        code = image_.From(address, kLongestInstruction);
        return Decode(code, static_cast<std::uint16_t>(address), processor_);
    }

    bool IsUnknown(std::uint32_t address) const {
        return image_.Holds(address) && map_.Use(address) == ByteUse::Unknown;
    }

    // A candidate outside the image (a routine in memory it does not hold)
    // is neither taken nor counted.
    void Candidate(std::uint16_t address, Kind kind, Finding why) {
        if (rejected_[address] || !image_.Holds(address)) return;
        const CandidateVerdict verdict = TryEntry(address, why);
        if (verdict == CandidateVerdict::Known) return;
        if (verdict != CandidateVerdict::Accepted) {
            rejected_[address] = true;
            ++findings_.rejected;
            return;
        }
        ++(kind == Kind::Vector ? findings_.vectors
           : kind == Kind::RelativeCall ? findings_.relativeCalls
                                        : findings_.loadedAddresses);
    }

    // Where an unconditional call or restart at `address` would go if its
    // routine took one inline byte as the distance to a routine of its own,
    // counted from the byte after it (a restart used as a short call);
    // nothing for other instructions, and when the routine takes other
    // inline bytes or the byte is not in the image.
    std::optional<std::uint32_t> RelativeCallTarget(const Decoded& decoded, std::uint8_t opcode,
                                                    std::uint32_t address) {
        if (routines_ == nullptr || !IsCall(decoded.mnemonic) || decoded.condition != 0) return std::nullopt;
        const std::uint32_t routine = CallTarget(decoded, opcode);
        if (routine >= kAddresses || routines_->Of(routine) != InlineArguments{InlineKind::Count, 1}) return std::nullopt;
        const std::uint32_t distanceAt = address + decoded.length;
        if (!image_.Holds(distanceAt)) return std::nullopt;
        const auto distance = static_cast<std::int8_t>(image_.At(distanceAt));
        return (distanceAt + 1 + static_cast<std::uint32_t>(static_cast<std::int32_t>(distance))) & 0xFFFFu;
    }

    // Routines that take one inline byte, whose calls the known code makes
    // at least kLeastRelativeCalls times, and that have not been judged: is
    // the byte the distance to a routine? Taken when the routines at the
    // distances of nearly all of the calls hold up (see TryCandidate); then
    // every call to it, also found later, leads to its routine. Otherwise
    // all that the trial found is taken back. Whether one was taken.
    // The calls are gathered from the instructions marked since the last
    // look (as ScanNewCode does), and kept while their routine is not judged.
    bool JudgeRelativeCalls() {
        relativeScanned_ = std::min(relativeScanned_, map_.MarkedStarts().size());
        for (; relativeScanned_ < map_.MarkedStarts().size(); ++relativeScanned_) {
            const std::uint32_t address = map_.MarkedStarts()[relativeScanned_];
            if (map_.Use(address) != ByteUse::InstructionStart) continue;
            std::span<const std::uint8_t> code;
            const Decoded decoded = DecodeAt(address, code);
            const std::optional<std::uint32_t> target = RelativeCallTarget(decoded, code[0], address);
            if (!target) continue;
            const std::uint32_t routine = CallTarget(decoded, code[0]);
            if (!judged_.contains(routine)) callsByRoutine_[routine].emplace(address, *target);
        }
        bool taken = false;
        for (auto& [routine, sites] : callsByRoutine_) {
            if (judged_.contains(routine)) continue;
            // Calls whose instruction a trial since took back are no longer known.
            std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
            for (const auto& site : sites) {
                if (map_.Use(site.first) == ByteUse::InstructionStart) calls.push_back(site);
            }
            if (calls.size() < static_cast<std::size_t>(kLeastRelativeCalls)) continue;
            judged_.insert(routine);
            const CodeMap before = map_;
            std::size_t holding = 0;
            for (const auto& [call, target] : calls) {
                const std::uint16_t entry = static_cast<std::uint16_t>(target);
                const Finding why{FoundBy::Transfer, call};
                const CandidateVerdict verdict =
                    image_.Holds(target) ? trials_.Try(std::span<const std::uint16_t>(&entry, 1), map_, std::span<const Finding>(&why, 1))
                                         : CandidateVerdict::NotInImage;
                if (verdict == CandidateVerdict::Accepted || verdict == CandidateVerdict::Known) ++holding;
            }
            if (holding * kRelativeCallShare < calls.size() * (kRelativeCallShare - 1)) {
                map_ = before;
                ++findings_.rejected;
                continue;
            }
            relativeRoutines_.insert(routine);
            findings_.relativeCalls += static_cast<int>(holding);
            taken = true;
        }
        return taken;
    }

    // A trial of one entry. A flow weighs more than the words that a table
    // grew by: where it runs into one, the table ends before that word, and
    // the flow is tried again.
    CandidateVerdict TryEntry(std::uint16_t address, Finding why) {
        for (;;) {
            const CandidateVerdict verdict =
                trials_.Try(std::span<const std::uint16_t>(&address, 1), map_, std::span<const Finding>(&why, 1));
            if (verdict != CandidateVerdict::IntoData || !CutTableAt(trials_.DataMet())) return verdict;
        }
    }

    // Ends the table that grew over `address` before the word there.
    // Whether there was one.
    bool CutTableAt(std::uint32_t address) {
        for (std::size_t index = 0; index < findings_.tables.size(); ++index) {
            PointerTable& table = findings_.tables[index];
            const std::uint32_t grown = table.first + 2 * static_cast<std::uint32_t>(kLeastTableEntries);
            if (address < grown || address >= table.end) continue;
            const std::uint32_t end = table.first + (address - table.first) / 2 * 2;
            map_.MarkUnknown(end, table.end);
            table.end = end;
            std::erase(growing_, index);
            return true;
        }
        return false;
    }

    // The instructions marked since the last scan (and those that their
    // candidates mark in turn): where they transfer to, the addresses they
    // load, and those jumped through or pushed as return addresses.
    void ScanNewCode() {
        for (; scanned_ < map_.MarkedStarts().size(); ++scanned_) {
            const std::uint32_t address = map_.MarkedStarts()[scanned_];
            if (map_.Use(address) != ByteUse::InstructionStart) continue;
            std::span<const std::uint8_t> code;
            if (!relativeRoutines_.empty()) {
                const Decoded call = DecodeAt(address, code);
                const std::optional<std::uint32_t> target = RelativeCallTarget(call, code[0], address);
                if (target && relativeRoutines_.contains(CallTarget(call, code[0]))) {
                    Candidate(static_cast<std::uint16_t>(*target), Kind::RelativeCall, {FoundBy::Transfer, address});
                }
            }
            if (!MayNameAddress(image_.At(address), processor_.processor)) continue;
            const Decoded decoded = DecodeAt(address, code);
            for (int i = 0; i < decoded.referenceCount; ++i) {
                const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
                if (reference.symbolClass != SymbolClass::Address || reference.value >= kAddresses) continue;
                named_[reference.value] = true;
                if ((reference.kind & KindTransfer) != 0) targeted_[map_.Located(reference.value)] = true;
                if ((reference.kind & KindVariable) != 0) variables_[reference.value] = true;
            }
            if (const std::optional<PairVariable> fetched = PairFromVariable(decoded)) {
                // An address that code keeps in a variable (the table of a
                // dispatcher that can be moved) is used as if loaded here.
                variableLoads_[fetched->address].push_back({address, decoded.length, fetched->pair});
                for (const std::uint16_t value : storedValues_[fetched->address]) {
                    UseLoaded(address, address + decoded.length, fetched->pair, value);
                }
            }
            const std::optional<PairLoad> load = LoadOfPair(decoded);
            if (!load) continue;
            UseLoaded(address, address + decoded.length, load->pair, load->value);
            const std::optional<std::uint16_t> variable = StoreOfLoad(address + decoded.length, load->pair);
            if (!variable) continue;
            if (*variable > image_.start && IsJumpOperand(*variable)) {
                Candidate(static_cast<std::uint16_t>(map_.Located(load->value)), Kind::LoadedAddress,
                          {FoundBy::LoadedAddress, address});
                continue;
            }
            std::vector<std::uint16_t>& values = storedValues_[*variable];
            if (std::find(values.begin(), values.end(), load->value) != values.end()) continue;
            values.push_back(load->value);
            // Copied: a candidate found below may add loads of the variable.
            const std::vector<VariableLoad> loads = variableLoads_[*variable];
            for (const VariableLoad& fetched : loads) {
                UseLoaded(fetched.address, fetched.address + fetched.length, fetched.pair, load->value);
            }
        }
    }

    // What the straight flow from `after` does with `value`, which the
    // instruction at `address` loaded into `pair`: a table to try, or an
    // address of code.
    void UseLoaded(std::uint32_t address, std::uint32_t after, std::uint8_t pair, std::uint16_t loaded) {
        const LoadUse use = UseOfLoad(after, pair);
        const auto value = static_cast<std::uint16_t>(map_.Located(loaded));
        if (use.throughTable && !tableQueued_[value]) {
            tableQueued_[value] = true;
            tableQueue_.push_back(value);
        }
        if (use.asCodeAddress) Candidate(value, Kind::LoadedAddress, {FoundBy::LoadedAddress, address});
    }

    // The variable that the straight flow after a load of `pair` stores it
    // into, intact: code that sets where a jump of its own goes (a start-up
    // that patches its entry jump), or keeps an address for later.
    std::optional<std::uint16_t> StoreOfLoad(std::uint32_t address, std::uint8_t pair) const {
        for (int step = 0; step < kLongestStraightFlow; ++step) {
            if (map_.Use(address) != ByteUse::InstructionStart) return std::nullopt;
            std::span<const std::uint8_t> code;
            const Decoded decoded = DecodeAt(address, code);
            if (const std::optional<PairVariable> stored = PairToVariable(decoded); stored && stored->pair == pair) {
                return stored->address;
            }
            if (EndsFlow(decoded) || IsTransfer(decoded) || (PairsWritten(decoded) & pair) != 0) return std::nullopt;
            address += decoded.length;
        }
        return std::nullopt;
    }

    // Whether `operand` is the address of a known JP or CALL instruction:
    // the byte after its opcode.
    bool IsJumpOperand(std::uint32_t operand) const {
        const std::uint32_t instruction = operand - 1;
        if (map_.Use(instruction) != ByteUse::InstructionStart) return false;
        std::span<const std::uint8_t> code;
        const Decoded decoded = DecodeAt(instruction, code);
        return decoded.length == 3 && (decoded.mnemonic == Mnemonic::Jump || decoded.mnemonic == Mnemonic::Call) &&
               decoded.referenceCount > 0 && (decoded.references[0].kind & KindTransfer) != 0;
    }

    // What the straight flow after a load of `pair` does with the value.
    struct LoadUse {
        // It jumps through `pair` before `pair` changes or a call might
        // change it; or pushes it and then, with no transfer or stack move
        // between, returns or jumps, so that the value is the address the
        // jump's routine returns to.
        bool asCodeAddress = false;
        // It jumps through a pair that holds a value read through it (or the
        // value itself, changed), or pushes one and returns, before a call or
        // the end of its flow: the value may be the address of a table that
        // the jump's address is read from.
        bool throughTable = false;
    };

    LoadUse UseOfLoad(std::uint32_t address, std::uint8_t pair) {
        bool intact = true;
        bool pushedValue = false;  // the loaded value is on top of the stack
        bool pushedRead = false;   // a value read through it is
        // The pairs that hold the loaded value, or changed from it, or read
        // through it: a jump through any of them may go where a table says.
        std::uint8_t carriers = pair;
        for (int step = 0; step < kLongestStraightFlow; ++step) {
            if (map_.Use(address) != ByteUse::InstructionStart) break;
            std::span<const std::uint8_t> code;
            const Decoded decoded = DecodeAt(address, code);
            const std::uint8_t through = PairJumpedThrough(decoded);
            if (through != 0) return {(through == pair && intact) || pushedValue, (through & carriers) != 0};
            if (EndsFlow(decoded)) return {pushedValue, pushedRead && IsReturn(decoded.mnemonic)};
            if (IsTransfer(decoded) || MovesStack(decoded)) pushedValue = pushedRead = false;
            // A call on the way (a routine that skips blanks) is passed when
            // the routine keeps the pairs that matter.
            if (IsCall(decoded.mnemonic) &&
                (decoded.condition != 0 || (PairsChangedByRoutine(CallTarget(decoded, code[0])) & (carriers | pair)) != 0)) {
                break;
            }
            const std::uint8_t pushed = PairPushed(decoded);
            if (intact && pushed == pair) {
                pushedValue = true;
            } else if (pushed != 0) {
                pushedRead = (pushed & carriers) != 0;
            }
            if ((PairsWritten(decoded) & pair) != 0) intact = false;
            carriers = Carriers(decoded, carriers);
            address += decoded.length;
        }
        return {};
    }

    std::uint32_t CallTarget(const Decoded& decoded, std::uint8_t opcode) const {
        if (decoded.mnemonic == Mnemonic::Rst) return map_.Located(opcode & 0x38u);
        for (int i = 0; i < decoded.referenceCount; ++i) {
            const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
            if ((reference.kind & KindTransfer) != 0) return map_.Located(reference.value);
        }
        return kAddresses;
    }

    // The pairs that a routine may change before it returns: all of them when
    // it calls on, jumps through a pair, leaves the image, or takes more than
    // kLongestRoutineRead instructions to read. Kept per routine.
    std::uint8_t PairsChangedByRoutine(std::uint32_t routine) {
        constexpr std::uint8_t kAllPairs = 0xFF;
        if (routine >= kAddresses || !image_.Holds(routine)) return kAllPairs;
        if (const auto known = pairsChanged_.find(routine); known != pairsChanged_.end()) return known->second;
        std::uint8_t changed = 0;
        std::vector<std::uint32_t> pending{routine};
        std::vector<std::uint32_t> seen;
        int read = 0;
        while (!pending.empty() && changed != kAllPairs) {
            std::uint32_t address = pending.back();
            pending.pop_back();
            while (changed != kAllPairs) {
                if (std::find(seen.begin(), seen.end(), address) != seen.end()) break;
                if (!image_.Holds(address) || ++read > kLongestRoutineRead) {
                    changed = kAllPairs;
                    break;
                }
                seen.push_back(address);
                std::span<const std::uint8_t> code;
                const Decoded decoded = DecodeAt(address, code);
                if (decoded.notInstruction || IsCall(decoded.mnemonic) || PairJumpedThrough(decoded) != 0 ||
                    MovesStack(decoded)) {
                    changed = kAllPairs;
                    break;
                }
                changed |= PairsWritten(decoded);
                for (int i = 0; i < decoded.referenceCount; ++i) {
                    const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
                    if ((reference.kind & KindTransfer) != 0) pending.push_back(reference.value);
                }
                if (EndsFlow(decoded)) break;
                address += decoded.length;
            }
        }
        pairsChanged_.emplace(routine, changed);
        return changed;
    }

    // Unknown bytes between code that ends its flow and what follows, once
    // nothing else finds more: tried as code from their first byte, and
    // taken only with strong evidence (see TryWithEvidence). Whether one was.
    bool TryGaps() {
        bool found = false;
        for (std::uint32_t address = image_.start + 1; address < image_.End(); ++address) {
            if (!IsUnknown(address) || IsUnknown(address - 1) || gapTried_[address]) continue;
            gapTried_[address] = true;
            std::uint32_t end = address;
            while (end < image_.End() && IsUnknown(end)) ++end;
            if (end - address < kShortestGap || !EndsFlowBefore(address)) continue;
            const CandidateVerdict verdict =
                trials_.TryGap(static_cast<std::uint16_t>(address), end, map_, {FoundBy::Gap, address}, kGapEvidence);
            if (verdict == CandidateVerdict::Accepted) {
                ++findings_.gaps;
                found = true;
            }
        }
        return found;
    }

    // Whether the known instruction that ends right before `address` ends its flow.
    bool EndsFlowBefore(std::uint32_t address) const {
        std::uint32_t before = address;
        do {
            --before;
        } while (before > image_.start && map_.Use(before) == ByteUse::InstructionPart);
        if (map_.Use(before) != ByteUse::InstructionStart) return false;
        std::span<const std::uint8_t> code;
        return EndsFlow(DecodeAt(before, code));
    }

    bool IsJumpRow(std::uint32_t address) const {
        return IsUnknown(address) && IsUnknown(address + 1) && IsUnknown(address + 2) &&
               IsJumpToAddress(image_.At(address), processor_.processor);
    }

    // Runs of JP nn rows in unknown bytes, judged row by row: a row whose
    // target holds up is code, one whose target does not stays data (a
    // vector table often holds a row that jumps into RAM, or a spare row).
    // A run needs kLeastJumpRows rows, and as many of them holding up, to be
    // a table. Unknown bytes only become fewer, so one look finds every run
    // there will be.
    void FindJumpTables() {
        for (std::uint32_t address = image_.start; address < image_.End(); ++address) {
            if (!IsJumpRow(address) || (address >= image_.start + 3 && IsJumpRow(address - 3))) continue;
            std::vector<std::uint16_t> rows;
            for (std::uint32_t row = address; IsJumpRow(row); row += 3) rows.push_back(static_cast<std::uint16_t>(row));
            if (rows.size() < static_cast<std::size_t>(kLeastJumpRows)) continue;
            const std::size_t markedBefore = map_.MarkedStarts().size();
            int taken = 0;
            int refused = 0;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const Finding why{FoundBy::JumpRow, address, static_cast<std::uint32_t>(r + 1)};
                const CandidateVerdict verdict =
                    trials_.Try(std::span<const std::uint16_t>(&rows[r], 1), map_, std::span<const Finding>(&why, 1));
                if (verdict == CandidateVerdict::Accepted) {
                    ++taken;
                } else if (verdict != CandidateVerdict::Known) {
                    ++refused;
                }
            }
            if (taken < kLeastJumpRows) {
                map_.TakeBack(markedBefore);
                ++findings_.rejected;
                continue;
            }
            ++findings_.jumpTables;
            findings_.jumpRows += taken;
            findings_.rejected += refused;
        }
    }

    // Tries the tables whose address known code loads, in the order found,
    // up to the first that holds up. Whether one did.
    bool NextPointerTable() {
        while (nextTable_ < tableQueue_.size()) {
            const std::uint16_t first = tableQueue_[nextTable_++];
            if (IsUnknown(first) && PointerTableAt(first)) return true;
        }
        return false;
    }

    // Whether known code at `address` may be the start of a routine: where
    // a known transfer goes, or after an instruction that ends its flow.
    bool IsRoutineStart(std::uint32_t address) const {
        if (targeted_[address]) return true;
        std::uint32_t before = address;
        do {
            if (before == image_.start) return true;
            --before;
        } while (map_.Use(before) == ByteUse::InstructionPart);
        if (map_.Use(before) != ByteUse::InstructionStart) return true;
        std::span<const std::uint8_t> code;
        return EndsFlow(DecodeAt(before, code));
    }

    // The word at the end of `table` if it could be one more code address
    // there: in unknown bytes, naming a byte of the image that is unknown or
    // starts a routine, and that no known code reads or writes (a table of
    // data addresses often follows one of code addresses). A table ends
    // where its entries point (into itself, or at the routine that follows
    // it), where known code names an address, and at a run of
    // kSameByteRun equal bytes.
    std::optional<std::uint16_t> NextEntry(const PointerTable& table) const {
        const std::uint32_t at = table.end;
        if (!IsUnknown(at) || !IsUnknown(at + 1)) return std::nullopt;
        const auto wordAt = [&](std::uint32_t a) { return static_cast<std::uint16_t>(image_.At(a) | (image_.At(a + 1) << 8)); };
        const auto value = static_cast<std::uint16_t>(map_.Located(wordAt(at)));
        const ByteUse use = map_.Use(value);
        if (!image_.Holds(value) || use == ByteUse::InstructionPart || use == ByteUse::Data || variables_[value]) {
            return std::nullopt;
        }
        if (use == ByteUse::InstructionStart && !IsRoutineStart(value)) return std::nullopt;
        if ((value >= table.first && value < at + 2) || (at != table.first && named_[at])) return std::nullopt;
        for (std::uint32_t entry = table.first; entry < at; entry += 2) {
            if (wordAt(entry) == at) return std::nullopt;
        }
        int run = 1;
        for (std::uint32_t a = at + 1; a > table.first && run < kSameByteRun && image_.At(a - 1) == image_.At(a); --a) ++run;
        if (run >= kSameByteRun) return std::nullopt;
        return value;
    }

    // Whether the word at `at` may be a hole in `table`: a word in unknown
    // bytes that names no byte of the image (a routine of another ROM, the
    // BIOS above a CP/M system), and that no known code names.
    bool IsHole(const PointerTable& table, std::uint32_t at) const {
        if (!IsUnknown(at) || !IsUnknown(at + 1) || (at != table.first && named_[at])) return false;
        return !image_.Holds(map_.Located(static_cast<std::uint16_t>(image_.At(at) | (image_.At(at + 1) << 8))));
    }

    // Adds the next entry to `table` when its flow holds up (or is known
    // code), with up to kMostTableHoles holes before it. Its bytes are held
    // as data while the flow is tried, so that no flow runs into them.
    bool GrowTable(PointerTable& table) {
        const std::uint32_t at = table.end;
        std::uint32_t holes = 0;
        while (holes < static_cast<std::uint32_t>(kMostTableHoles) && IsHole(table, at + 2 * holes)) ++holes;
        if (holes > 0) {
            map_.MarkData(at, at + 2 * holes);
            table.end = at + 2 * holes;
        }
        if (GrowByEntry(table)) return true;
        if (holes > 0) {
            map_.MarkUnknown(at, at + 2 * holes);
            // The trial may have cut the table shorter still.
            table.end = std::min(table.end, at);
        }
        return false;
    }

    bool GrowByEntry(PointerTable& table) {
        const std::optional<std::uint16_t> entry = NextEntry(table);
        if (!entry || rejected_[*entry]) return false;
        const std::uint32_t at = table.end;
        map_.MarkData(at, at + 2);
        const CandidateVerdict verdict = TryEntry(*entry, {FoundBy::TableEntry, table.first, (at - table.first) / 2 + 1});
        // The trial may have cut this very table short.
        if ((verdict != CandidateVerdict::Accepted && verdict != CandidateVerdict::Known) || table.end != at) {
            map_.MarkUnknown(at, at + 2);
            return false;
        }
        table.end = at + 2;
        return true;
    }

    // A table at `first` is taken when its first kLeastTableEntries entries
    // hold up; otherwise all that they marked is taken back. Its further
    // entries wait until nothing else finds more code: by then the routines
    // of other tables are known, and so are the addresses that code names,
    // so that the words after the table's end are less often taken for
    // entries of it.
    bool PointerTableAt(std::uint32_t first) {
        PointerTable table{first, first};
        const std::size_t markedBefore = map_.MarkedStarts().size();
        for (int entries = 0; entries < kLeastTableEntries; ++entries) {
            if (!GrowTable(table)) {
                map_.TakeBack(markedBefore);
                map_.MarkUnknown(table.first, table.end);
                ++findings_.rejected;
                return false;
            }
        }
        findings_.tables.push_back(table);
        growing_.push_back(findings_.tables.size() - 1);
        return true;
    }

    // Adds one entry to the next table that may still grow, taking turns,
    // so that each entry is tried with all that the ones before led to.
    // Whether one grew.
    bool GrowTables() {
        while (!growing_.empty()) {
            nextGrowing_ %= growing_.size();
            const std::size_t index = growing_[nextGrowing_];
            if (GrowTable(findings_.tables[index])) {
                ++nextGrowing_;
                return true;
            }
            std::erase(growing_, index);
        }
        return false;
    }

    const LoadedImage& image_;
    ProcessorSetting processor_;
    CodeMap& map_;
    InlineRoutines* routines_;
    CandidateTrials trials_;
    std::size_t scanned_ = 0;               // of the map's marked starts
    std::vector<bool> tableQueued_;         // per address: queued as a table
    std::vector<bool> targeted_;            // per address: known code jumps or calls there
    std::vector<bool> named_;               // per address: known code names it (any of the three)
    std::vector<bool> variables_;           // per address: known code reads or writes there
    std::vector<bool> rejected_;            // per address: a candidate there did not hold up
    std::vector<bool> gapTried_;            // per address: tried as the start of a gap
    std::vector<std::uint16_t> tableQueue_; // loaded addresses, in the order found
    std::size_t nextTable_ = 0;
    std::vector<std::size_t> growing_;      // tables (indexes into findings_) that may have more entries
    std::size_t nextGrowing_ = 0;
    DeepFindings findings_;
    std::unordered_map<std::uint32_t, std::uint8_t> pairsChanged_;  // by routine: PairsChangedByRoutine
    // A load of a pair from a variable: where, how long, which pair.
    struct VariableLoad {
        std::uint32_t address;
        int length;
        std::uint8_t pair;
    };
    std::unordered_map<std::uint16_t, std::vector<VariableLoad>> variableLoads_;  // by variable
    std::unordered_map<std::uint16_t, std::vector<std::uint16_t>> storedValues_;  // by variable: addresses stored
    std::unordered_set<std::uint32_t> judged_;            // routines judged by JudgeRelativeCalls
    std::size_t relativeScanned_ = 0;                     // of the map's marked starts, by JudgeRelativeCalls
    // By routine not yet judged: its calls (address, where the distance leads), in address order.
    std::unordered_map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> callsByRoutine_;
    std::unordered_set<std::uint32_t> relativeRoutines_;  // those taken: their inline byte is a distance
};

}  // namespace

DeepFindings FindMoreCode(const LoadedImage& image, ProcessorSetting processor, CodeMap& map,
                          InlineRoutines* routines) {
    return Search(image, processor, map, routines).Run();
}

std::string FindingsText(const DeepFindings& findings) {
    return "Deeper analysis: " + Counted(findings.vectors, "vector", "vectors") + ", " +
           Counted(findings.pointerTables, "table", "tables") + " of code addresses (" +
           Counted(findings.pointerEntries, "entry", "entries") + "), " +
           Counted(findings.jumpTables, "jump table", "jump tables") + " (" +
           Counted(findings.jumpRows, "row", "rows") + "), " +
           Counted(findings.loadedAddresses, "loaded address", "loaded addresses") + ", " +
           Counted(findings.relativeCalls, "relative call", "relative calls") + ", " +
           Counted(findings.gaps, "gap", "gaps") + "; " +
           Counted(findings.rejected, "candidate", "candidates") + " rejected";
}

}  // namespace vexa::disasm

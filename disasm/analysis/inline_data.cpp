// What a routine does with its return address: its paths are followed with
// a small account of where the return address and pointers made from it
// are (on the stack, in a pair), what the accumulator holds and what the
// flags test, until every path returns, jumps through a pair or is lost.
#include "disasm/analysis/inline_data.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string_view>
#include <vector>

#include "disasm/decoder.h"
#include "disasm/instruction_facts.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

namespace {

constexpr std::size_t kLongestInstruction = 4;
// The instructions read for one routine, and for one routine it calls with
// a pointer into the inline bytes.
constexpr int kMostInstructions = 400;
// How deep the routines that a routine calls with such a pointer are read.
constexpr int kMostNesting = 3;
// How often a place is read again with another account before it is left.
constexpr int kMostVisits = 3;
constexpr std::size_t kStackSlots = 8;
// A routine that takes inline bytes takes its return address at once: in
// its first few instructions. One that takes it later (or code that only
// looks like a routine) is read as returning to the byte after the call.
constexpr int kTakenWithin = 6;

// The pairs an account keeps, each in the slot of its bit among the
// instruction facts' pairs (BC, DE, HL, IX, IY); the stack pointer is none.
constexpr std::size_t kPairSlots = 5;
constexpr int kNoPair = -1;

int SlotOf(std::uint8_t pair) {
    return pair == 0 || pair >= (1u << kPairSlots) || !std::has_single_bit(pair) ? kNoPair : std::countr_zero(pair);
}

int PairNamed(std::string_view text) { return SlotOf(vexa::disasm::PairNamed(text)); }

// The pair that {HL}, {DE} or {BC} names (the pointers an inline byte is read through).
int PairPointedAt(std::string_view text) {
    const std::uint8_t pair = PointerOf(text);
    return pair == kPairHl || pair == kPairDe || pair == kPairBc ? SlotOf(pair) : kNoPair;
}

int PairOfHalf(std::string_view text) { return SlotOf(HalfNamed(text)); }

// Forgets what the pairs that the instruction writes held.
template <typename Pairs>
void ForgetWritten(Pairs& pairs, std::uint8_t written) {
    for (std::size_t slot = 0; slot < kPairSlots; ++slot) {
        if ((written & (1u << slot)) != 0) pairs[slot] = {};
    }
}

// What a pair or a stack slot holds, as far as the inline bytes go.
struct Value {
    enum Tag : std::uint8_t {
        Other,    // anything else
        Inline,   // the address of the first inline byte, plus offset
        Scanned,  // the address after the terminator of the inline bytes, plus offset
        Base,     // the return address of a routine read for a pointer it is given
    };
    Tag tag = Other;
    std::int16_t offset = 0;

    bool Points() const { return tag == Inline || tag == Scanned; }
    bool operator==(const Value&) const = default;
};

// What the flags say about an inline byte in the accumulator.
enum class Test : std::uint8_t { None, Zero /* OR A, AND A */, Equal /* CP n */, Bit7Zero /* BIT 7 */, Bit7Carry /* RLA */ };

// The terminator that a conditional transfer looks for.
struct Terminator {
    InlineKind kind = InlineKind::Unknown;  // UntilByte, UntilBit7, or Unknown for none
    std::uint8_t value = 0;
    std::int16_t orByte = -1;  // UntilByte: a second byte that ends the text, or -1
};

struct Account {
    std::array<Value, kPairSlots> pairs{};
    std::array<Value, kStackSlots> stack{};
    std::uint8_t depth = 0;
    // Something was taken off the stack that the routine did not put there.
    bool underflow = false;
    bool accumulatorInline = false;
    Test test = Test::None;
    std::uint8_t testValue = 0;
    Terminator terminator;
    // The terminator was taken from a conditional return.
    bool terminatorReturns = false;
    // Instructions on the path so far.
    int steps = 0;
};

// The conditions of the notation's order (kConditions): NE EQ CC CS PO PE PL MI.
constexpr std::uint8_t kNotZero = 1;
constexpr std::uint8_t kZero = 2;
constexpr std::uint8_t kNoCarry = 3;
constexpr std::uint8_t kCarry = 4;
constexpr std::uint8_t kPlus = 7;
constexpr std::uint8_t kMinus = 8;

Terminator TerminatorOf(Test test, std::uint8_t value, std::uint8_t condition) {
    const bool zeroCondition = condition == kZero || condition == kNotZero;
    switch (test) {
        case Test::Zero:
            if (zeroCondition) return {InlineKind::UntilByte, 0};
            if (condition == kPlus || condition == kMinus) return {InlineKind::UntilBit7, 0};
            break;
        case Test::Equal:
            if (zeroCondition) return {InlineKind::UntilByte, value};
            break;
        case Test::Bit7Zero:
            if (zeroCondition) return {InlineKind::UntilBit7, 0};
            break;
        case Test::Bit7Carry:
            if (condition == kCarry || condition == kNoCarry) return {InlineKind::UntilBit7, 0};
            break;
        case Test::None:
            break;
    }
    return {};
}

bool KeepsFlags(Mnemonic mnemonic) {
    switch (mnemonic) {
        case Mnemonic::Move:
        case Mnemonic::Push:
        case Mnemonic::Ex:
        case Mnemonic::Jump:
        case Mnemonic::Call:
        case Mnemonic::Rst:
        case Mnemonic::Ret:
        case Mnemonic::DjNe:
        case Mnemonic::Nop:
            return true;
        default:
            return false;
    }
}

bool IsBlockOperation(Mnemonic mnemonic) {
    return static_cast<int>(mnemonic) >= static_cast<int>(Mnemonic::Ldi) &&
           static_cast<int>(mnemonic) <= static_cast<int>(Mnemonic::OutDmR);
}

// What one reading found.
struct Findings {
    std::vector<Value> exits;  // where the paths went on: the return address taken, or the pointer returned
    bool lost = false;         // a path went where the account cannot follow, and took the return address
    bool touched = false;      // the return address left the top of the stack
    bool takenLate = false;    // after the first kTakenWithin instructions
    bool used = false;         // a byte was read through it, or it was kept in memory
    bool kept = false;         // it was kept in memory
    bool advanced = false;     // it was advanced
    bool scanned = false;      // a loop walks the inline bytes, or a routine called does
    Terminator terminator;
    bool terminatorUnknown = false;
};

class RoutineReader {
public:
    RoutineReader(const LoadedImage& image, ProcessorSetting processor, int nesting,
                  std::span<const Relocation> relocations)
        : image_(image), processor_(processor), nesting_(nesting), relocations_(relocations) {}

    // The routine entered by a call: the return address is on the stack.
    Findings ReadCalled(std::uint32_t routine) {
        Account start;
        start.stack[0] = {Value::Inline, 0};
        start.depth = 1;
        pointerPair_ = kNoPair;
        Read(routine, start);
        return findings_;
    }

    // The routine called with `pair` pointing into the inline bytes.
    Findings ReadGiven(std::uint32_t routine, int pair) {
        Account start;
        start.stack[0] = {Value::Base, 0};
        start.depth = 1;
        start.pairs[static_cast<std::size_t>(pair)] = {Value::Inline, 0};
        pointerPair_ = pair;
        Read(routine, start);
        return findings_;
    }

private:
    struct Visit {
        std::uint32_t address;
        Account account;
        int count;
    };

    void Read(std::uint32_t routine, const Account& start) {
        pending_.push_back({routine, start});
        while (!pending_.empty() && !findings_.lost && read_ <= kMostInstructions) {
            auto [address, account] = pending_.back();
            pending_.pop_back();
            Walk(address, account);
        }
    }

    // Whether the place was read before with this account, or is the head of
    // a loop that walks the inline bytes; notes the loop.
    bool SeenBefore(std::uint32_t address, const Account& account) {
        for (Visit& visit : visits_) {
            if (visit.address != address) continue;
            for (std::size_t i = 0; i < account.pairs.size(); ++i) {
                const Value& now = account.pairs[i];
                const Value& then = visit.account.pairs[i];
                if (now.Points() && now.tag == then.tag && now.offset > then.offset) {
                    NoteLoop(account);
                    return true;
                }
            }
            if (++visit.count > kMostVisits) return true;
            return visit.account.pairs == account.pairs && visit.account.stack == account.stack &&
                   visit.account.depth == account.depth;
        }
        visits_.push_back({address, account, 1});
        return false;
    }

    void NoteLoop(const Account& account) {
        findings_.scanned = true;
        if (account.terminator.kind == InlineKind::Unknown) {
            findings_.terminatorUnknown = true;
        } else {
            findings_.terminator = account.terminator;
        }
    }

    void Exit(const Value& value) { findings_.exits.push_back(value); }

    void Taken(const Account& account) {
        findings_.touched = true;
        if (account.steps > kTakenWithin) findings_.takenLate = true;
    }

    // A path goes where the account cannot follow. When the return address
    // still lies where the call put it (advanced over the inline bytes, or
    // not), that is where the routine returns in the end; otherwise nothing
    // can be told.
    void Lose(const Account& account) {
        if (pointerPair_ == kNoPair && account.depth > 0 && !account.underflow && account.stack[0].tag == Value::Inline) {
            Exit(account.stack[0]);
        } else {
            findings_.lost = true;
        }
    }

    // The value a return goes to (for a routine given a pointer: the pointer).
    void Return(const Account& account) {
        if (account.depth == 0 || account.underflow) {
            findings_.lost = true;
            return;
        }
        const Value& top = account.stack[account.depth - 1u];
        if (pointerPair_ == kNoPair) {
            if (top.Points()) {
                Exit(top);
            } else {
                // Returns into a routine it pushed, which returns in turn.
                Lose(account);
            }
        } else if (top.tag == Value::Base) {
            Exit(account.pairs[static_cast<std::size_t>(pointerPair_)]);
        } else {
            findings_.lost = true;
        }
    }

    void Branch(std::uint32_t target, const Account& account) {
        if (image_.Holds(target)) {
            pending_.push_back({target, account});
        } else {
            Lose(account);
        }
    }

    // A routine called while a pair points into the inline bytes: what it
    // does to that pointer.
    void CallWithPointer(std::uint32_t target, Account& account) {
        int pair = kNoPair;
        for (std::size_t i = 0; i < account.pairs.size(); ++i) {
            if (account.pairs[i].Points()) pair = static_cast<int>(i);
        }
        if (pair == kNoPair || nesting_ >= kMostNesting || !image_.Holds(target)) return;
        RoutineReader inner(image_, processor_, nesting_ + 1, relocations_);
        const Findings found = inner.ReadGiven(target, pair);
        Value& pointer = account.pairs[static_cast<std::size_t>(pair)];
        const bool allSame = !found.exits.empty() &&
                             std::all_of(found.exits.begin(), found.exits.end(),
                                         [&](const Value& v) { return v == found.exits.front(); });
        if (found.used) findings_.used = true;
        if (found.advanced) findings_.advanced = true;
        if (found.kept) findings_.kept = true;
        if (found.lost || found.exits.empty()) {
            // Nothing to tell: a caller that goes on using the pointer
            // relies on the routine to keep it.
        } else if (found.terminatorUnknown) {
            pointer = {};
        } else if (found.scanned || std::any_of(found.exits.begin(), found.exits.end(),
                                                [](const Value& v) { return v.tag == Value::Scanned; })) {
            findings_.scanned = true;
            findings_.terminator = found.terminator;
            pointer = {Value::Scanned, allSame ? found.exits.front().offset : std::int16_t{0}};
        } else if (allSame && found.exits.front().tag == Value::Inline) {
            pointer.offset = static_cast<std::int16_t>(pointer.offset + found.exits.front().offset);
        } else {
            pointer = {};
        }
    }

    void Walk(std::uint32_t address, Account account) {
        for (;;) {
            if (++read_ > kMostInstructions) {
                findings_.lost = true;
                return;
            }
            if (!image_.Holds(address)) {
                Lose(account);
                return;
            }
            if (SeenBefore(address, account)) return;
            ++account.steps;
            const std::span<const std::uint8_t> code = image_.From(address, kLongestInstruction);
            const Decoded decoded = Decode(code, static_cast<std::uint16_t>(address), processor_);
            if (decoded.notInstruction) {
                Lose(account);
                return;
            }
            if (!Step(decoded, code[0], account)) return;
            address += decoded.length;
        }
    }

    std::string_view OperandText(const Decoded& decoded, std::size_t i) const { return decoded.operands[i].text; }

    // The destination: the last operand written.
    std::string_view Destination(const Decoded& decoded) const {
        return !OperandText(decoded, 1).empty() || decoded.operands[1].value != kNoReference ? OperandText(decoded, 1)
                                                                                              : OperandText(decoded, 0);
    }

    std::optional<std::uint32_t> TransferTarget(const Decoded& decoded, std::uint8_t opcode) const {
        if (decoded.mnemonic == Mnemonic::Rst) return Located(relocations_, opcode & 0x38u);
        for (int i = 0; i < decoded.referenceCount; ++i) {
            const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
            if ((reference.kind & KindTransfer) != 0 && reference.symbolClass == SymbolClass::Address) {
                return Located(relocations_, reference.value);
            }
        }
        return std::nullopt;
    }

    // Follows one instruction; false when the path ends there.
    bool Step(const Decoded& decoded, std::uint8_t opcode, Account& account) {
        const Mnemonic mnemonic = decoded.mnemonic;
        const bool conditional = decoded.condition != 0;
        // The first test of an inline byte on the path is the one that ends
        // the walk over them, unless a later one returns on its result.
        const bool returns = mnemonic == Mnemonic::Ret;
        if (conditional && account.test != Test::None &&
            (account.terminator.kind == InlineKind::Unknown || returns)) {
            Terminator terminator = TerminatorOf(account.test, account.testValue, decoded.condition);
            if (terminator.kind != InlineKind::Unknown) {
                // Returns on two bytes one after the other: either ends the text.
                const Terminator& before = account.terminator;
                if (returns && account.terminatorReturns && before.kind == InlineKind::UntilByte &&
                    terminator.kind == InlineKind::UntilByte && before.value != terminator.value && before.orByte < 0) {
                    terminator.orByte = before.value;
                }
                account.terminator = terminator;
                account.terminatorReturns = returns;
            }
        }
        switch (mnemonic) {
            case Mnemonic::Ret:
            case Mnemonic::RetI:
            case Mnemonic::RetN:
                Return(account);
                return conditional;
            case Mnemonic::Jump: {
                const int through = SlotOf(PairJumpedThrough(decoded));
                if (through != kNoPair) {
                    const Value& target = account.pairs[static_cast<std::size_t>(through)];
                    if (pointerPair_ == kNoPair && target.Points()) {
                        Exit(target);
                    } else {
                        // A jump through a table: the routine it reaches returns
                        // where the stack says.
                        Return(account);
                    }
                    return false;
                }
                const std::optional<std::uint32_t> target = TransferTarget(decoded, opcode);
                if (!target) {
                    Lose(account);
                    return false;
                }
                Branch(*target, account);
                return conditional;
            }
            case Mnemonic::DjNe: {
                if (const std::optional<std::uint32_t> target = TransferTarget(decoded, opcode)) Branch(*target, account);
                ForgetWritten(account.pairs, PairsWritten(decoded));
                return true;
            }
            case Mnemonic::Call:
            case Mnemonic::Rst: {
                const std::optional<std::uint32_t> target = TransferTarget(decoded, opcode);
                if (target) CallWithPointer(*target, account);
                account.accumulatorInline = false;
                account.test = Test::None;
                return true;
            }
            default:
                break;
        }
        if (decoded.endsPath) {
            Lose(account);
            return false;
        }
        const std::string_view first = OperandText(decoded, 0);
        const std::string_view destination = Destination(decoded);
        switch (mnemonic) {
            case Mnemonic::Ex:
                if (first == "{SP}") {
                    const int pair = PairNamed(OperandText(decoded, 1));
                    if (account.depth == 0 || pair == kNoPair) {
                        Lose(account);
                        return false;
                    }
                    std::swap(account.stack[account.depth - 1u], account.pairs[static_cast<std::size_t>(pair)]);
                    if (account.pairs[static_cast<std::size_t>(pair)].Points()) Taken(account);
                } else if (ExchangesDeHl(decoded)) {
                    std::swap(account.pairs[static_cast<std::size_t>(SlotOf(kPairDe))],
                              account.pairs[static_cast<std::size_t>(SlotOf(kPairHl))]);
                } else if (PairsWritten(decoded) != 0) {
                    // EXX: the other set's pairs are not followed.
                    ForgetWritten(account.pairs, PairsWritten(decoded));
                } else {
                    // EX AF,AF' keeps the pairs.
                    account.accumulatorInline = false;
                    account.test = Test::None;
                }
                return true;
            case Mnemonic::Pop: {
                Value taken;
                if (account.depth == 0) {
                    account.underflow = true;
                } else {
                    taken = account.stack[--account.depth];
                }
                if (taken.Points()) Taken(account);
                const int pair = PairNamed(first);
                if (pair != kNoPair) {
                    account.pairs[static_cast<std::size_t>(pair)] = taken;
                } else {
                    account.accumulatorInline = false;
                    account.test = Test::None;
                }
                return true;
            }
            case Mnemonic::Push: {
                if (account.depth == kStackSlots) {
                    Lose(account);
                    return false;
                }
                const int pair = PairNamed(first);
                account.stack[account.depth++] = pair != kNoPair ? account.pairs[static_cast<std::size_t>(pair)] : Value{};
                return true;
            }
            case Mnemonic::Inc:
            case Mnemonic::Dec:
                if (const int pair = PairNamed(first); pair != kNoPair) {
                    Value& value = account.pairs[static_cast<std::size_t>(pair)];
                    if (value.Points()) {
                        value.offset = static_cast<std::int16_t>(value.offset + (mnemonic == Mnemonic::Inc ? 1 : -1));
                        findings_.advanced = true;
                    }
                    return true;
                }
                break;
            default:
                break;
        }
        if (destination == "SP") {
            Lose(account);
            return false;
        }
        // The return address kept in memory: the routine reads the bytes after
        // the call later (an error routine keeps where its message is).
        if (mnemonic == Mnemonic::Move && PairNamed(first) != kNoPair &&
            account.pairs[static_cast<std::size_t>(PairNamed(first))].Points() && decoded.operands[1].value != kNoReference &&
            (decoded.references[static_cast<std::size_t>(decoded.operands[1].value)].kind & KindVariable) != 0) {
            findings_.used = findings_.kept = true;
        }
        // What the accumulator and the flags hold afterwards.
        const bool readsInline =
            mnemonic == Mnemonic::Move && destination == "A" && PairPointedAt(first) != kNoPair &&
            account.pairs[static_cast<std::size_t>(PairPointedAt(first))].Points();
        Test test = KeepsFlags(mnemonic) ? account.test : Test::None;
        std::uint8_t testValue = account.testValue;
        bool accumulatorInline = account.accumulatorInline;
        if (readsInline) {
            accumulatorInline = true;
            findings_.used = true;
        } else if (account.accumulatorInline && (mnemonic == Mnemonic::Or || mnemonic == Mnemonic::And) && first == "A" &&
                   destination == "A") {
            test = Test::Zero;
        } else if (account.accumulatorInline && mnemonic == Mnemonic::Comp && decoded.operands[0].value != kNoReference &&
                   first == "#") {
            test = Test::Equal;
            testValue = static_cast<std::uint8_t>(decoded.references[static_cast<std::size_t>(decoded.operands[0].value)].value);
        } else if (account.accumulatorInline && mnemonic == Mnemonic::Test && first == "A" && decoded.operands[0].bit != kNoReference &&
                   decoded.references[static_cast<std::size_t>(decoded.operands[0].bit)].value == 7) {
            test = Test::Bit7Zero;
        } else if (account.accumulatorInline && (mnemonic == Mnemonic::Rl || mnemonic == Mnemonic::Rlc) && first == "A" &&
                   OperandText(decoded, 1).empty()) {
            test = Test::Bit7Carry;
            accumulatorInline = false;
        } else if (destination == "A" && mnemonic != Mnemonic::Comp && mnemonic != Mnemonic::Test) {
            accumulatorInline = false;
        }
        account.accumulatorInline = accumulatorInline;
        account.test = test;
        account.testValue = testValue;
        // The pairs it changes in other ways hold something else afterwards.
        if (IsBlockOperation(mnemonic)) {
            account.pairs[0] = account.pairs[1] = account.pairs[2] = {};
        } else if (mnemonic != Mnemonic::Comp && mnemonic != Mnemonic::Test) {
            if (const int pair = PairNamed(destination); pair != kNoPair) account.pairs[static_cast<std::size_t>(pair)] = {};
            if (const int pair = PairOfHalf(destination); pair != kNoPair) account.pairs[static_cast<std::size_t>(pair)] = {};
        }
        return true;
    }

    const LoadedImage& image_;
    ProcessorSetting processor_;
    int nesting_;
    std::span<const Relocation> relocations_;
    int pointerPair_ = kNoPair;
    int read_ = 0;
    std::vector<std::pair<std::uint32_t, Account>> pending_;
    std::vector<Visit> visits_;
    Findings findings_;
};

}  // namespace

std::optional<std::uint32_t> AfterInline(const LoadedImage& image, InlineArguments arguments, std::uint32_t after) {
    switch (arguments.kind) {
        case InlineKind::None:
            return after;
        case InlineKind::Count:
            for (std::uint32_t a = after; a < after + arguments.value; ++a) {
                if (!image.Holds(a)) return std::nullopt;
            }
            return after + arguments.value;
        case InlineKind::UntilByte:
        case InlineKind::UntilBit7:
            for (std::uint32_t a = after; a < after + kLongestInlineText && image.Holds(a); ++a) {
                const std::uint8_t byte = image.At(a);
                const bool ends = arguments.kind == InlineKind::UntilByte
                                      ? byte == arguments.value || byte == arguments.orByte
                                      : (byte & 0x80) != 0;
                if (ends) return a + 1;
            }
            return std::nullopt;
        case InlineKind::Unknown:
            break;
    }
    return std::nullopt;
}

InlineArguments ReadInlineArguments(const LoadedImage& image, ProcessorSetting processor, std::uint32_t routine,
                                    std::span<const Relocation> relocations) {
    if (!image.Holds(routine)) return {};
    RoutineReader reader(image, processor, 0, relocations);
    const Findings found = reader.ReadCalled(routine);
    // A routine that takes its return address without reading through it,
    // keeping it or advancing it shows no inline bytes (it may return
    // elsewhere).
    if (!found.touched || found.takenLate || (!found.used && !found.advanced)) return {};
    if (found.scanned) {
        if (found.terminatorUnknown || found.terminator.kind == InlineKind::Unknown) return {InlineKind::Unknown};
        return {found.terminator.kind, found.terminator.value, found.terminator.orByte};
    }
    // Lost on the way: only a routine that kept where the bytes are (an
    // error routine that reads its message later) is taken to use them; one
    // that read a byte or moved the address on a path it cannot be followed
    // on may be anything.
    if (found.lost || found.exits.empty()) return InlineArguments{InlineKind::Unknown};
    const Value first = found.exits.front();
    for (const Value& exit : found.exits) {
        if (exit != first || exit.tag != Value::Inline) return {InlineKind::Unknown};
    }
    if (first.offset == 0) return {};
    if (first.offset < 0 || first.offset > UINT8_MAX) return {InlineKind::Unknown};
    return {InlineKind::Count, static_cast<std::uint8_t>(first.offset)};
}

InlineArguments InlineRoutines::Of(std::uint32_t routine) {
    if (const auto told = told_.find(routine); told != told_.end()) return told->second;
    if (const auto read = read_.find(routine); read != read_.end()) return read->second;
    const InlineArguments arguments =
        readsCode_ ? ReadInlineArguments(image_, processor_, routine, relocations_) : InlineArguments{};
    read_.emplace(routine, arguments);
    return arguments;
}

}  // namespace vexa::disasm

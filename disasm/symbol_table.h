// The symbols: every address, number and port that an operand names gets
// an entry. Four lists, one per class, each in ascending order of value; the
// label lines of the second pass walk the address list with a cursor that
// never goes back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "disasm/reference.h"

namespace vexa::disasm {

enum class Pass : std::uint8_t { First, Second };

// The image: its first address and the address just after its last byte
// (65536 when that byte lies at 16'FFFF).
struct ImageBounds {
    std::uint16_t start = 0;
    std::uint32_t end = 0;

    bool Holds(std::uint32_t value) const { return value >= start && value < end; }
};

// Mark bits: added later, never cleared.
constexpr std::uint8_t MarkInImage = 1;
constexpr std::uint8_t MarkTransferUsed = 2;
constexpr std::uint8_t MarkUsed = 4;
constexpr std::uint8_t MarkFollowed = 8;
// Its label line was written in the second pass.
constexpr std::uint8_t MarkLabelLine = 16;

constexpr int kNoEntry = -1;

struct SymbolEntry {
    int next = kNoEntry;
    int previous = kNoEntry;
    // Up to 65536: the end of an image that reaches the top of memory.
    std::uint32_t value = 0;
    std::uint8_t width = 0;
    std::uint8_t kind = 0;
    std::uint8_t marks = 0;
    std::uint16_t fromAddress = 0;
};

// Which label lines a cursor looks for: a data line gets only the "T_" ones.
enum class LabelsFor : std::uint8_t { Instructions, Data };

struct Recorded {
    int entry = kNoEntry;
    bool isNew = false;
};

// Entries found by a key of theirs, in open addressing: a power of two of
// slots, at most half in use, each holding an entry number + 1 (0 for a free
// slot). A key is compared through its entry, so that a slot takes two bytes
// while every entry number fits in them (on any image but a contrived one),
// four after that: the slots are read at random, and the fewer pages they
// take, the fewer are first touched and the more stay in the cache.
struct EntrySlots {
    std::vector<std::uint16_t> narrow;
    // In use instead of `narrow` once an entry number needs more bytes.
    std::vector<std::uint32_t> wide;
    bool isWide = false;
    // 64 - log2 of the slot count: the top bits of a key's hash pick its first slot.
    int shift = 0;
    std::size_t used = 0;
};

// The lists are linked entries in one pool; entry k (k < 4) is the head of
// class k. Beside the links, each class keeps the first entry of every value
// (an array by value: values reach 65536 at most) and a bit per value
// present, and the address class keeps its entries by (value, width, kind,
// and for transfers the source line), so that a reference finds its place
// without walking a list.
class SymbolTable {
public:
    SymbolTable() { Create(); }
    void Create();
    // Sizes the address indexes for an image of about `bytes` bytes before
    // the first entry comes, so that they need not grow (each growth touches
    // fresh memory) while the first pass records.
    void ExpectImage(std::size_t bytes);

    SymbolEntry& Entry(int index) { return chunks_[Chunk(index)][Slot(index)]; }
    const SymbolEntry& Entry(int index) const { return chunks_[Chunk(index)][Slot(index)]; }
    int Head(SymbolClass cls) const { return static_cast<int>(cls); }
    int First(SymbolClass cls) const { return Entry(Head(cls)).next; }
    // First entry (in list order) of a value, or kNoEntry.
    int FirstAt(SymbolClass cls, std::uint32_t value) const;

    // Finds the entry as the uniqueness rules say, or kNoEntry.
    int Find(SymbolClass cls, std::uint32_t value, std::uint8_t width, std::uint8_t kind, std::uint16_t fromAddress) const;

    // Finds or creates the entry of a reference made by the instruction at
    // `fromAddress`; in the second pass it is marked used.
    Recorded Record(const Reference& reference, std::uint16_t fromAddress, Pass pass);
    // Marks the 16-bit immediates that point into the image as "T_" labels.
    void MarkImmediatesInImage(ImageBounds image);

    // Entries created so far.
    long long SymbolCount() const { return symbolCount_; }
    // Entry numbers run from 0 to EntryCount() - 1 in the order of creation
    // (the heads of the lists first).
    int EntryCount() const { return entryCount_; }
    // A name of the user's for the labels of a place: in the image it names
    // the place's "A_" and "T_" labels; outside it (`outside`) also its "V_"
    // and "I_" ones, since no label line stands there.
    void NameAddress(std::uint32_t address, std::string name, bool outside = false) {
        userNames_[address] = {std::move(name), outside};
    }
    // A name of the user's for a port.
    void NamePort(std::uint32_t port, std::string name) { userNames_[kPortNames + port] = {std::move(name), true}; }
    bool HasUserNames() const { return !userNames_.empty(); }
    // The user's name for the address, or nothing.
    std::string_view UserName(std::uint32_t address) const { return NameAt(address); }
    // The user's name for the address when it lies outside the image.
    std::string_view OutsideName(std::uint32_t address) const {
        if (userNames_.empty()) return {};
        const auto named = userNames_.find(address);
        return named == userNames_.end() || !named->second.outside ? std::string_view() : named->second.name;
    }
    std::string_view PortName(std::uint32_t port) const { return NameAt(kPortNames + port); }

private:
    // Creates an entry, which Find did not find, and links it where the list
    // order says.
    int Insert(SymbolClass cls, std::uint32_t value, std::uint8_t width, std::uint8_t kind, std::uint8_t marks,
               std::uint16_t fromAddress);

    struct ClassIndex {
        // The first entry (in list order) of each value, by value; grown as
        // larger values come. Not for addresses, whose values spread over
        // the whole memory: firstOfAddress_ holds theirs.
        std::vector<int> firstAt;
        // A bit per value present, and a bit per non-zero word of those, so
        // that the next value present above another is found in a few steps.
        std::vector<std::uint64_t> present;
        std::vector<std::uint64_t> presentWords;
        int last = kNoEntry;
    };
    static constexpr std::int64_t kNoValue = -1;
    // The smallest value present above `value`, or kNoValue.
    static std::int64_t NextValue(const ClassIndex& index, std::uint32_t value);
    // Records a new value's first entry; ReplaceFirstAt changes it.
    void SetFirstAt(SymbolClass cls, std::uint32_t value, int entry);
    void ReplaceFirstAt(SymbolClass cls, std::uint32_t value, int entry);
    static std::uint64_t Key(std::uint32_t value, std::uint8_t width, std::uint8_t kind, std::uint16_t fromAddress);
    void LinkAfter(ClassIndex& index, int previous, int entry);
    void LinkBefore(int following, int entry);

    // The pool grows by chunks that never move: growing it copies nothing.
    static constexpr int kChunkBits = 9;
    static std::size_t Chunk(int index) { return static_cast<std::size_t>(index) >> kChunkBits; }
    static std::size_t Slot(int index) { return static_cast<std::size_t>(index) & ((std::size_t{1} << kChunkBits) - 1); }
    int AddEntry(const SymbolEntry& entry);

    std::uint64_t KeyOf(int entry) const;

    std::vector<std::unique_ptr<SymbolEntry[]>> chunks_;
    int entryCount_ = 0;
    std::vector<ClassIndex> index_;
    // The address entries by (value, width, kind, and for transfers the source line).
    EntrySlots addressKeys_;
    // The first address entry (in list order) of each value.
    EntrySlots firstOfAddress_;
    long long symbolCount_ = 0;
    struct UserLabel {
        std::string name;
        bool outside = false;
    };
    // By address; ports from kPortNames on.
    static constexpr std::uint32_t kPortNames = 0x10000;
    std::string_view NameAt(std::uint32_t key) const {
        if (userNames_.empty()) return {};
        const auto named = userNames_.find(key);
        return named == userNames_.end() ? std::string_view() : std::string_view(named->second.name);
    }
    std::unordered_map<std::uint32_t, UserLabel> userNames_;
};

// Walks the address list along the second pass to the label lines; it never
// goes back.
class LabelCursor {
public:
    explicit LabelCursor(SymbolTable& table) : table_(table), cursor_(table.Head(SymbolClass::Address)) {}

    // The first entry at the address that gets a label line, marked as having
    // one; nothing when there is none.
    std::optional<int> AdvanceTo(std::uint32_t address, LabelsFor labels) {
        // Most lines lie before the entry the cursor stands on: asked inline.
        if (address < cursorValue_) return std::nullopt;
        return AdvanceFrom(address, labels);
    }
    bool HasLabelAt(std::uint32_t address, LabelsFor labels) const;

private:
    std::optional<int> AdvanceFrom(std::uint32_t address, LabelsFor labels);

    SymbolTable& table_;
    int cursor_;
    // The value of the entry at the cursor: an entry's value never changes,
    // and entries linked in later behind the cursor are not looked at.
    std::uint32_t cursorValue_ = 0;
};


}  // namespace vexa::disasm

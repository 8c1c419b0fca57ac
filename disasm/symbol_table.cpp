#include "disasm/symbol_table.h"

#include <algorithm>
#include <bit>


namespace vexa::disasm {

namespace {

// The values of the classes other than addresses (offsets, 8-bit numbers,
// ports) are bytes; a larger one makes the array grow.
constexpr std::size_t kByteValues = 256;
// Slots of an entry index before it first grows (a power of two).
constexpr std::size_t kFirstKeySlots = 64;

std::uint64_t Mix(std::uint64_t key) { return key * 0x9E3779B97F4A7C15ULL; }

// About one address entry comes per this many bytes of an image (of
// generated code or random bytes alike); an image that names more makes the
// indexes grow as usual.
constexpr std::size_t kBytesPerAddressEntry = 8;
constexpr std::size_t kLargestImage = 65536;

// The largest entry number + 1 that a narrow slot holds.
constexpr std::uint32_t kMostInNarrowSlot = 0xFFFF;

std::size_t SlotCount(const EntrySlots& index) { return index.isWide ? index.wide.size() : index.narrow.size(); }
std::uint32_t Held(const EntrySlots& index, std::size_t at) { return index.isWide ? index.wide[at] : index.narrow[at]; }

void ClearSlots(EntrySlots& index, std::size_t slotCount = kFirstKeySlots) {
    if (index.isWide) {
        index.wide.assign(slotCount, 0);
    } else {
        index.narrow.assign(slotCount, 0);
    }
    index.shift = 64 - std::countr_zero(slotCount);
    index.used = 0;
}

// From now on the slots hold any entry number.
void Widen(EntrySlots& index) {
    if (index.isWide) return;
    index.wide.assign(index.narrow.begin(), index.narrow.end());
    std::vector<std::uint16_t>().swap(index.narrow);
    index.isWide = true;
}

// The slot that holds the entry `same` accepts, or the free slot where the
// probe for it ends.
template <typename Slots, typename Same>
std::size_t ProbeSlots(const Slots& slots, int shift, std::uint64_t hash, Same same) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash >> shift;; at = (at + 1) & mask) {
        const std::uint32_t held = slots[at];
        if (held == 0 || same(static_cast<int>(held - 1))) return at;
    }
}

template <typename Same>
std::size_t Probe(const EntrySlots& index, std::uint64_t hash, Same same) {
    return index.isWide ? ProbeSlots(index.wide, index.shift, hash, same)
                        : ProbeSlots(index.narrow, index.shift, hash, same);
}

template <typename Same>
int FindIn(const EntrySlots& index, std::uint64_t hash, Same same) {
    const std::uint32_t held = Held(index, Probe(index, hash, same));
    return held == 0 ? kNoEntry : static_cast<int>(held - 1);
}

// Twice the slots, every entry held moved to its place among them.
template <typename Slots, typename HashOf>
void GrowSlots(Slots& slots, int& shift, HashOf hashOf) {
    Slots old(2 * slots.size(), 0);
    old.swap(slots);
    --shift;
    for (const auto held : old) {
        if (held == 0) continue;
        slots[ProbeSlots(slots, shift, hashOf(static_cast<int>(held - 1)), [](int) { return false; })] = held;
    }
}

// Puts the entry where `same` finds it (in place of the one there, if any);
// `hashOf` gives the hash of any entry held, for moving them when the slots
// grow.
template <typename Same, typename HashOf>
void PutIn(EntrySlots& index, int entry, std::uint64_t hash, Same same, HashOf hashOf) {
    if (2 * (index.used + 1) > SlotCount(index)) {
        if (index.isWide) {
            GrowSlots(index.wide, index.shift, hashOf);
        } else {
            GrowSlots(index.narrow, index.shift, hashOf);
        }
    }
    const std::size_t at = Probe(index, hash, same);
    if (Held(index, at) == 0) ++index.used;
    const std::uint32_t held = static_cast<std::uint32_t>(entry) + 1;
    if (index.isWide) {
        index.wide[at] = held;
    } else {
        index.narrow[at] = static_cast<std::uint16_t>(held);
    }
}
// Whether the entry gets a label line: a "T_" immediate always, a transfer
// target when asked for.
bool Qualifies(const SymbolEntry& entry, LabelsFor labels) {
    return (entry.marks & MarkInImage) != 0 || (labels == LabelsFor::Instructions && (entry.kind & KindTransfer) != 0);
}

// Moves the cursor to the first qualifying entry at the address, as far as
// the list allows; true when one is there.
bool FindLabel(const SymbolTable& table, int& cursor, std::uint32_t address, LabelsFor labels) {
    while (table.Entry(cursor).value < address && table.Entry(cursor).next != kNoEntry) cursor = table.Entry(cursor).next;
    while (table.Entry(cursor).value == address) {
        if (Qualifies(table.Entry(cursor), labels)) return true;
        if (table.Entry(cursor).next == kNoEntry) return false;
        cursor = table.Entry(cursor).next;
    }
    return false;
}

}  // namespace

int SymbolTable::AddEntry(const SymbolEntry& entry) {
    const int index = entryCount_;
    // The entry numbers are about to pass what a narrow slot holds.
    if (static_cast<std::uint32_t>(index) + 1 > kMostInNarrowSlot) {
        Widen(addressKeys_);
        Widen(firstOfAddress_);
    }
    if (Chunk(index) == chunks_.size()) chunks_.push_back(std::make_unique<SymbolEntry[]>(std::size_t{1} << kChunkBits));
    Entry(index) = entry;
    ++entryCount_;
    return index;
}

void SymbolTable::Create() {
    chunks_.clear();
    entryCount_ = 0;
    for (int head = 0; head < kSymbolClassCount; ++head) AddEntry(SymbolEntry{});
    index_.assign(kSymbolClassCount, ClassIndex{});
    for (int cls = 0; cls < kSymbolClassCount; ++cls) {
        index_[static_cast<std::size_t>(cls)].last = cls;
    }
    addressKeys_ = EntrySlots{};
    firstOfAddress_ = EntrySlots{};
    ClearSlots(addressKeys_);
    ClearSlots(firstOfAddress_);
    symbolCount_ = 0;
}

void SymbolTable::ExpectImage(std::size_t bytes) {
    const std::size_t entries = std::min(bytes, kLargestImage) / kBytesPerAddressEntry;
    // At most half the slots in use.
    const std::size_t slotCount = std::bit_ceil(std::max(2 * entries, kFirstKeySlots));
    for (EntrySlots* index : {&addressKeys_, &firstOfAddress_}) {
        if (index->used == 0 && slotCount > SlotCount(*index)) ClearSlots(*index, slotCount);
    }
}

int SymbolTable::FirstAt(SymbolClass cls, std::uint32_t value) const {
    if (cls == SymbolClass::Address) {
        return FindIn(firstOfAddress_, Mix(value), [&](int e) { return Entry(e).value == value; });
    }
    const std::vector<int>& firstAt = index_[static_cast<std::size_t>(cls)].firstAt;
    return value < firstAt.size() ? firstAt[value] : kNoEntry;
}

void SymbolTable::ReplaceFirstAt(SymbolClass cls, std::uint32_t value, int entry) {
    if (cls == SymbolClass::Address) {
        PutIn(
            firstOfAddress_, entry, Mix(value), [&](int e) { return Entry(e).value == value; },
            [&](int e) { return Mix(Entry(e).value); });
        return;
    }
    index_[static_cast<std::size_t>(cls)].firstAt[value] = entry;
}

void SymbolTable::SetFirstAt(SymbolClass cls, std::uint32_t value, int entry) {
    ClassIndex& index = index_[static_cast<std::size_t>(cls)];
    if (cls != SymbolClass::Address && value >= index.firstAt.size()) {
        // Room for every byte value at once, so that the array does not move
        // while it fills.
        index.firstAt.reserve(std::max<std::size_t>(kByteValues, std::size_t{value} + 1));
        index.firstAt.resize(std::size_t{value} + 1, kNoEntry);
    }
    if (cls == SymbolClass::Address) {
        // A new value: the probe looks for a free slot only.
        PutIn(
            firstOfAddress_, entry, Mix(value), [](int) { return false; }, [&](int e) { return Mix(Entry(e).value); });
    } else {
        index.firstAt[value] = entry;
    }
    const std::size_t word = value / 64;
    if (word >= index.present.size()) {
        index.present.resize(word + 1, 0);
        index.presentWords.resize(word / 64 + 1, 0);
    }
    index.present[word] |= std::uint64_t{1} << (value % 64);
    index.presentWords[word / 64] |= std::uint64_t{1} << (word % 64);
}

std::int64_t SymbolTable::NextValue(const ClassIndex& index, std::uint32_t value) {
    const std::size_t start = std::size_t{value} + 1;
    std::size_t word = start / 64;
    if (word >= index.present.size()) return kNoValue;
    const std::uint64_t here = index.present[word] & (~std::uint64_t{0} << (start % 64));
    if (here != 0) return static_cast<std::int64_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(here)));
    // The next non-zero word, through the summary bits.
    ++word;
    std::size_t summary = word / 64;
    if (summary >= index.presentWords.size()) return kNoValue;
    std::uint64_t bits = index.presentWords[summary] & (~std::uint64_t{0} << (word % 64));
    while (bits == 0) {
        if (++summary >= index.presentWords.size()) return kNoValue;
        bits = index.presentWords[summary];
    }
    word = summary * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    return static_cast<std::int64_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(index.present[word])));
}

std::uint64_t SymbolTable::KeyOf(int entry) const {
    const SymbolEntry& e = Entry(entry);
    return Key(e.value, e.width, e.kind, e.fromAddress);
}

std::uint64_t SymbolTable::Key(std::uint32_t value, std::uint8_t width, std::uint8_t kind, std::uint16_t fromAddress) {
    std::uint64_t key = value;
    key |= static_cast<std::uint64_t>(width) << 17;
    key |= static_cast<std::uint64_t>(kind) << 25;
    if ((kind & KindTransfer) != 0) key |= static_cast<std::uint64_t>(fromAddress) << 33;
    return key;
}

int SymbolTable::Find(SymbolClass cls, std::uint32_t value, std::uint8_t width, std::uint8_t kind,
                      std::uint16_t fromAddress) const {
    if (cls != SymbolClass::Address) return FirstAt(cls, value);
    const std::uint64_t key = Key(value, width, kind, fromAddress);
    return FindIn(addressKeys_, Mix(key), [&](int e) { return KeyOf(e) == key; });
}

void SymbolTable::LinkAfter(ClassIndex& index, int previous, int entry) {
    SymbolEntry& added = Entry(entry);
    added.previous = previous;
    added.next = Entry(previous).next;
    if (added.next != kNoEntry) Entry(added.next).previous = entry;
    Entry(previous).next = entry;
    if (index.last == previous) index.last = entry;
}

void SymbolTable::LinkBefore(int following, int entry) {
    SymbolEntry& added = Entry(entry);
    added.next = following;
    added.previous = Entry(following).previous;
    Entry(added.previous).next = entry;
    Entry(following).previous = entry;
}

int SymbolTable::Insert(SymbolClass cls, std::uint32_t value, std::uint8_t width, std::uint8_t kind,
                        std::uint8_t marks, std::uint16_t fromAddress) {
    ClassIndex& index = index_[static_cast<std::size_t>(cls)];
    SymbolEntry created;
    created.value = value;
    created.width = width;
    created.kind = kind;
    created.marks = marks;
    created.fromAddress = fromAddress;
    const int entry = AddEntry(created);

    const int first = FirstAt(cls, value);
    if (first != kNoEntry) {
        // A new variant of a value goes in front of the entries of that value,
        // except when they begin the list: then directly after the first of them.
        if (Entry(Head(cls)).next == first) {
            LinkAfter(index, first, entry);
        } else {
            LinkBefore(first, entry);
            ReplaceFirstAt(cls, value, entry);
        }
    } else {
        const std::int64_t following = NextValue(index, value);
        if (following == kNoValue) {
            LinkAfter(index, index.last, entry);
        } else {
            LinkBefore(FirstAt(cls, static_cast<std::uint32_t>(following)), entry);
        }
        SetFirstAt(cls, value, entry);
    }
    if (cls == SymbolClass::Address) {
        // No entry has the key yet: the probe looks for a free slot only.
        PutIn(
            addressKeys_, entry, Mix(Key(value, width, kind, fromAddress)), [](int) { return false; },
            [&](int e) { return Mix(KeyOf(e)); });
    }
    return entry;
}

Recorded SymbolTable::Record(const Reference& reference, std::uint16_t fromAddress, Pass pass) {
    const SymbolClass cls = reference.symbolClass;
    Recorded recorded{Find(cls, reference.value, reference.width, reference.kind, fromAddress), false};
    if (recorded.entry == kNoEntry) {
        recorded.entry = Insert(cls, reference.value, reference.width, reference.kind, 0, fromAddress);
        recorded.isNew = true;
        ++symbolCount_;
    }
    if (pass == Pass::Second) {
        SymbolEntry& used = Entry(recorded.entry);
        if ((used.kind & KindTransfer) != 0) used.marks |= MarkTransferUsed;
        used.marks |= MarkUsed;
    }
    return recorded;
}

void SymbolTable::MarkImmediatesInImage(ImageBounds image) {
    for (int e = First(SymbolClass::Address); e != kNoEntry; e = Entry(e).next) {
        SymbolEntry& entry = Entry(e);
        if ((entry.kind & KindImmediate) != 0 && image.Holds(entry.value)) entry.marks |= MarkInImage;
    }
}

std::optional<int> LabelCursor::AdvanceFrom(std::uint32_t address, LabelsFor labels) {
    const bool found = FindLabel(table_, cursor_, address, labels);
    cursorValue_ = table_.Entry(cursor_).value;
    // The list's order is not the pool's: the entry the next line looks at
    // is fetched while this line is written.
    const int next = table_.Entry(cursor_).next;
    if (next != kNoEntry) __builtin_prefetch(&table_.Entry(next));
    if (!found) return std::nullopt;
    table_.Entry(cursor_).marks |= MarkLabelLine;
    return cursor_;
}

bool LabelCursor::HasLabelAt(std::uint32_t address, LabelsFor labels) const {
    if (address < cursorValue_) return false;
    int cursor = cursor_;
    return FindLabel(table_, cursor, address, labels);
}

}  // namespace vexa::disasm

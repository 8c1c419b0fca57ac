#include "disasm/symbol_table.h"

#include <algorithm>
#include <bit>

#include "disasm/line_output.h"
#include "disasm/run_context.h"

namespace vexa::disasm {

namespace {

constexpr int kScratch = kSymbolClassCount;  // the pool slot after the five heads
constexpr std::size_t kValueSlots = 65537;   // values 0 to 65536, the end of an image at the top of memory
constexpr float kKeysPerBucket = 4.0f;
constexpr std::string_view kPrefixes[kSymbolClassCount] = {"A_", "B_", "O_", "I_", "P_"};

bool ValidClass(SymbolClass cls) {
    const int value = static_cast<int>(cls);
    return value >= 0 && value < kSymbolClassCount;
}

// Whether the entry gets a label line: a "T_" immediate always, a transfer
// target when asked for.
bool Qualifies(const SymbolEntry& entry, bool includeTransfers) {
    return (entry.marks & MarkInImage) != 0 || (includeTransfers && (entry.kind & KindTransfer) != 0);
}

// Moves the cursor to the first qualifying entry at the address, as far as
// the list allows; true when one is there.
bool FindLabel(const SymbolTable& table, int& cursor, std::uint32_t address, bool includeTransfers) {
    while (table.Entry(cursor).value < address && table.Entry(cursor).next != kNoEntry) cursor = table.Entry(cursor).next;
    while (table.Entry(cursor).value == address) {
        if (Qualifies(table.Entry(cursor), includeTransfers)) return true;
        if (table.Entry(cursor).next == kNoEntry) return false;
        cursor = table.Entry(cursor).next;
    }
    return false;
}

}  // namespace

int SymbolTable::AddEntry(const SymbolEntry& entry) {
    const int index = entryCount_;
    if (Chunk(index) == chunks_.size()) chunks_.push_back(std::make_unique<SymbolEntry[]>(std::size_t{1} << kChunkBits));
    Entry(index) = entry;
    ++entryCount_;
    return index;
}

void SymbolTable::Create() {
    chunks_.clear();
    entryCount_ = 0;
    for (int slot = 0; slot <= kSymbolClassCount; ++slot) AddEntry(SymbolEntry{});
    index_.assign(kSymbolClassCount, ClassIndex{});
    for (int cls = 0; cls < kSymbolClassCount; ++cls) {
        index_[static_cast<std::size_t>(cls)].last = cls;
    }
    addressKeys_.clear();
    // Fewer buckets than keys: a rehash writes a whole new bucket array, and
    // memory first touched costs more here than a short chain.
    addressKeys_.max_load_factor(kKeysPerBucket);
    scratchEntry = kNoEntry;
    currentEntry = kNoEntry;
    labelCursor = Head(SymbolClass::Address);
}

int SymbolTable::FirstAt(SymbolClass cls, std::uint32_t value) const {
    const std::vector<int>& firstAt = index_[static_cast<std::size_t>(cls)].firstAt;
    return value < firstAt.size() ? firstAt[value] : kNoEntry;
}

void SymbolTable::SetFirstAt(ClassIndex& index, std::uint32_t value, int entry) {
    if (value >= index.firstAt.size()) {
        // Room for every value at once: the array never moves, and only the
        // part in use is ever touched.
        index.firstAt.reserve(std::max<std::size_t>(kValueSlots, std::size_t{value} + 1));
        index.firstAt.resize(std::size_t{value} + 1, kNoEntry);
    }
    index.firstAt[value] = entry;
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
    const auto found = addressKeys_.find(Key(value, width, kind, fromAddress));
    return found == addressKeys_.end() ? kNoEntry : found->second;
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
            index.firstAt[value] = entry;
        }
    } else {
        const std::int64_t following = NextValue(index, value);
        if (following == kNoValue) {
            LinkAfter(index, index.last, entry);
        } else {
            LinkBefore(index.firstAt[static_cast<std::size_t>(following)], entry);
        }
        SetFirstAt(index, value, entry);
    }
    if (cls == SymbolClass::Address) addressKeys_.emplace(Key(value, width, kind, fromAddress), entry);
    return entry;
}

void CreateSymbolTable(RunContext& run) {
    run.symbols.Create();
    run.symbols.symbolCount = 0;
}

void CreateScratchEntry(RunContext& run) {
    run.symbols.scratchEntry = kScratch;
    run.symbols.Entry(kScratch) = SymbolEntry{};
}

const BoundedText& ReferenceSymbol(RunContext& run, std::uint32_t value, int width, std::uint8_t kind,
                                   std::uint8_t marks, SymbolClass cls) {
    SymbolTable& table = run.symbols;
    const std::uint8_t width8 = static_cast<std::uint8_t>(width & 0xFF);
    const std::uint16_t from = run.line.lineAddress;
    if (run.options.debuggerMode) {
        SymbolEntry& scratch = table.Entry(kScratch);
        scratch = SymbolEntry{};
        scratch.value = value;
        scratch.width = width8;
        scratch.kind = kind;
        scratch.marks = marks;
        scratch.fromAddress = from;
        table.currentEntry = kScratch;
        return FormatLabel(run, cls);
    }
    if (!ValidClass(cls)) FatalError(kUnknownSymbolTable);

    int entry = table.Find(cls, value, width8, kind, from);
    const bool isNew = entry == kNoEntry;
    if (isNew) {
        entry = table.Insert(cls, value, width8, kind, marks, from);
    } else if (cls == SymbolClass::Address) {
        table.Entry(entry).marks |= marks;
    }
    table.currentEntry = entry;
    if (isNew) {
        ++table.symbolCount;
        if (run.options.secondPass) {
            run.console.WriteLine();
            run.console.Write("New symbol in 2nd pass: 16'");
            WriteHexByte(run.console, static_cast<std::uint8_t>(value >> 8));
            WriteHexByte(run.console, static_cast<std::uint8_t>(value));
            run.console.WriteLine();
        }
    }
    if (run.options.secondPass) {
        SymbolEntry& used = table.Entry(entry);
        if ((used.kind & KindTransfer) != 0) used.marks |= MarkTransferUsed;
        used.marks |= MarkUsed;
    }
    return FormatLabel(run, cls);
}

const BoundedText& FormatLabel(RunContext& run, SymbolClass cls) {
    SymbolTable& table = run.symbols;
    const SymbolEntry& entry = table.Entry(table.currentEntry);
    table.labelText.Clear();
    int bytes = entry.width / 8;
    if (bytes == 0) bytes = 1;
    if (!ValidClass(cls)) FatalError(kUnknownSymbolTable);
    std::string_view prefix = kPrefixes[static_cast<int>(cls)];
    if (cls == SymbolClass::Address) {
        if ((entry.marks & MarkInImage) != 0) {
            prefix = "T_";
        } else if ((entry.kind & KindImmediate) != 0) {
            prefix = "I_";
        } else if ((entry.kind & KindVariable) != 0) {
            prefix = "V_";
            bytes = 2;
        }
    }
    // Label texts show 16 bits, also for the end of an image at the top of memory.
    const std::uint32_t value = entry.value & 0xFFFF;
    if (bytes == 2 && (value >> 8) == 0) bytes = 1;
    HexText(run, value, bytes == 1 ? -1 : -2);
    if (!run.options.debuggerMode) {
        table.labelText = prefix;
        table.labelText += run.hexText.View();
        return table.labelText;
    }
    if (cls == SymbolClass::Offset && bytes == 1 && (value & 0x80) != 0) {
        HexText(run, 65536 - (value | 0xFF00), -1);
        table.labelText = "(-16'";
        table.labelText += run.hexText.View();
        table.labelText += ')';
    } else if (cls == SymbolClass::Offset && bytes == 2 && (value & 0x8000) != 0) {
        HexText(run, 65536 - value, -2);
        table.labelText = "(-16'";
        table.labelText += run.hexText.View();
        table.labelText += ')';
    } else {
        table.labelText = "16'";
        table.labelText += run.hexText.View();
    }
    return table.labelText;
}

void WriteLabelLine(RunContext& run, bool includeTransfers) {
    if (run.options.debuggerMode) return;
    SymbolTable& table = run.symbols;
    if (!FindLabel(table, table.labelCursor, run.reader.currentAddress, includeTransfers)) return;
    table.currentEntry = table.labelCursor;
    table.Entry(table.labelCursor).marks |= MarkLabelLine;
    FormatLabel(run, SymbolClass::Address);
    TextWriter& out = *run.output;
    out.Write(run.options.indent.View());
    out.Write(table.labelText.View());
    out.WriteLine(":");
}

bool HasLabelAt(RunContext& run, bool includeTransfers) {
    int cursor = run.symbols.labelCursor;
    return FindLabel(run.symbols, cursor, run.reader.currentAddress, includeTransfers);
}

void WriteHexByte(Console& console, std::uint8_t byte) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    console.Write(kDigits[byte >> 4]);
    console.Write(kDigits[byte & 0xF]);
}

}  // namespace vexa::disasm

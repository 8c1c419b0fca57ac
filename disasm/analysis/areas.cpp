#include "disasm/analysis/areas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "disasm/fatal_error.h"

namespace vexa::disasm {

namespace {

constexpr int kReturnStackSize = 60;
constexpr std::uint32_t kAddressSlots = 65537;

constexpr int kNoArea = -1;
constexpr std::size_t kAddressWords = (kAddressSlots + 63) / 64;

// A bit per address (0 to 65536), with a bit per non-zero word of those, so
// that the greatest address present at or below another is found in a few
// steps.
class AddressBits {
public:
    bool Has(std::uint32_t address) const { return ((bits_[address / 64] >> (address % 64)) & 1) != 0; }
    void Add(std::uint32_t address) {
        bits_[address / 64] |= std::uint64_t{1} << (address % 64);
        words_[address / 4096] |= std::uint64_t{1} << (address / 64 % 64);
    }
    // Adds the addresses from `first` up to (not including) `end`, a word at a time.
    void AddRange(std::uint32_t first, std::uint32_t end) {
        while (first < end) {
            const std::uint32_t bit = first % 64;
            const std::uint32_t count = std::min<std::uint32_t>(64 - bit, end - first);
            const std::uint64_t run = count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1) << bit;
            bits_[first / 64] |= run;
            words_[first / 4096] |= std::uint64_t{1} << (first / 64 % 64);
            first += count;
        }
    }
    // The greatest address present at or below `address`; one must be.
    std::uint32_t AtOrBelow(std::uint32_t address) const {
        std::size_t word = address / 64;
        const int below = 63 - static_cast<int>(address % 64);
        std::uint64_t here = (bits_[word] << below) >> below;
        if (here == 0) {
            // The last non-zero word before this one, through the summary bits.
            std::size_t summary = word / 64;
            std::uint64_t words = words_[summary] & ((std::uint64_t{1} << (word % 64)) - 1);
            while (words == 0) words = words_[--summary];
            word = summary * 64 + 63 - static_cast<std::size_t>(std::countl_zero(words));
            here = bits_[word];
        }
        return static_cast<std::uint32_t>(word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(here)));
    }

private:
    std::array<std::uint64_t, kAddressWords> bits_{};
    std::array<std::uint64_t, (kAddressWords + 63) / 64> words_{};
};

// The areas while they are found: linked in ascending order of start from
// firstArea, in a pool; merged ones are unlinked.
struct LinkedArea {
    int next = kNoArea;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool isProgram = true;
};

struct AreaPool {
    std::vector<LinkedArea> pool;
    int firstArea = kNoArea;
    int currentArea = kNoArea;

    LinkedArea& At(int index) { return pool[static_cast<std::size_t>(index)]; }
};

// The last area (in list order) of each start: the starts as bits, and their
// areas in open addressing (a power of two of slots, at most three quarters
// in use). A slot holds the area alone: its start is the area's own, which
// stays as it is while areas are inserted.
class AreasByStart {
public:
    explicit AreasByStart(const AreaPool& areas) : areas_(areas) {}

    // Room for `starts` starts before the slots grow.
    void Reserve(std::size_t starts) { slots_.assign(std::bit_ceil(starts * 4 / 3 + 1), kNoArea); }

    // The area becomes the last of its start.
    void Set(int area) {
        const std::uint32_t start = StartOf(area);
        if (!starts_.Has(start)) {
            starts_.Add(start);
            if (4 * (++used_) > 3 * slots_.size()) Grow();
        }
        Place(area);
    }
    // The last area of the greatest start at or below `address`.
    int AtOrBelow(std::uint32_t address) const {
        const std::uint32_t start = starts_.AtOrBelow(address);
        for (std::size_t at = Home(start);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] != kNoArea && StartOf(slots_[at]) == start) return slots_[at];
        }
    }

private:
    std::uint32_t StartOf(int area) const { return areas_.pool[static_cast<std::size_t>(area)].start; }
    // The top bits of a multiplicative hash, as many as the slots need.
    std::size_t Home(std::uint32_t start) const {
        constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>((start * kGoldenRatio) >> (64 - std::countr_zero(slots_.size())));
    }
    // Puts the area where its start is, or in the first free slot of its probe.
    void Place(int area) {
        const std::uint32_t start = StartOf(area);
        std::size_t at = Home(start);
        while (slots_[at] != kNoArea && StartOf(slots_[at]) != start) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = area;
    }
    void Grow() {
        std::vector<int> old(2 * slots_.size(), kNoArea);
        old.swap(slots_);
        for (const int area : old) {
            if (area != kNoArea) Place(area);
        }
    }

    const AreaPool& areas_;
    AddressBits starts_;
    std::vector<int> slots_;
    std::size_t used_ = 0;
};

// A landmark of the analysis: an entry of the address list, with its place
// in the list (ties between equal keys go to the earlier entry).
struct Landmark {
    std::uint32_t key = 0;
    int rank = 0;
    int entry = kNoEntry;
    bool operator<(const Landmark& other) const {
        return key != other.key ? key < other.key : rank < other.rank;
    }
};

// For a list of landmarks in ascending order of key: the position of the
// first landmark at or after the start of each block of 64 addresses, so that
// the first one at or after an address is found by walking one block.
class KeyBlocks {
public:
    void Index(const std::vector<Landmark>& sorted) {
        first_.resize(kAddressWords + 1);
        std::size_t at = 0;
        for (std::size_t block = 0; block < first_.size(); ++block) {
            while (at < sorted.size() && sorted[at].key < block * 64) ++at;
            first_[block] = static_cast<std::uint32_t>(at);
        }
    }
    // The position of the first landmark whose key is at or after `key`.
    std::size_t AtOrAfter(const std::vector<Landmark>& sorted, std::uint32_t key) const {
        std::size_t at = first_[key / 64];
        while (at < sorted.size() && sorted[at].key < key) ++at;
        return at;
    }

private:
    std::vector<std::uint32_t> first_;
};

// The analysis of FindProgramAreas. The landmarks are indexed once, since the
// symbol list does not change between the passes:
// - transfers not yet followed, ordered by the address of the jumping
//   instruction, so the nearest one at or after an address is a lookup;
// - path ends, which are never used up: one qualifies for an address A when
//   both its value and its instruction's address are at least A, so they are
//   ordered by the smaller of the two, with the best (smallest value, then
//   earliest in the list) of every suffix precomputed.
// The areas covered so far are kept as a set of addresses (area ends only grow
// during the analysis), and the areas by start, so that neither the test for
// an address inside an area nor the insertion of an area walks the list.
class Analysis {
public:
    Analysis(SymbolTable& symbols, ImageBounds bounds, std::string& report)
        : table_(symbols), bounds_(bounds), report_(report), areasByStart_(areas_) {}

    std::vector<Area> Run();

private:
    enum class Event { None, PathEnd, Transfer };

    void IndexLandmarks();
    Event NextEvent(int& chosen);
    bool BestPathEnd(std::uint32_t address, Landmark& best) const;
    void SetEnd(int area, std::uint32_t end);
    // The first transfer at or after `index` (in order) not yet followed.
    std::uint32_t FirstUnfollowed(std::uint32_t index);
    bool IsInsideArea(std::uint32_t address) const;
    int NewArea(std::uint32_t address);
    int InsertArea(std::uint32_t address);
    void GoBack();
    void MakeContiguous();
    void AddDataAreas();
    void ReleaseLandmarks() {
        std::vector<Landmark>().swap(transfers_);
        std::vector<std::uint32_t>().swap(nextUnfollowed_);
        std::vector<Landmark>().swap(pathEnds_);
        std::vector<Landmark>().swap(bestFrom_);
    }
    void Letter(char letter) { report_ += letter; }

    SymbolTable& table_;
    ImageBounds bounds_;
    std::string& report_;
    AreaPool areas_;
    std::uint32_t analysisAddress_ = 0;
    std::array<std::pair<std::uint32_t, int>, kReturnStackSize> returnStack_{};
    int depth_ = 0;

    // The transfers in order, and for each the next one not yet followed
    // (itself while it is not): followed ones are skipped, not removed.
    std::vector<Landmark> transfers_;
    std::vector<std::uint32_t> nextUnfollowed_;
    KeyBlocks transferBlocks_;
    std::vector<Landmark> pathEnds_;      // key: the smaller of value and instruction address
    KeyBlocks pathEndBlocks_;
    std::vector<Landmark> bestFrom_;      // best path end of pathEnds_[i..]; key: value
    AddressBits transferTargets_;         // some transfer names this address

    AddressBits covered_;                 // addresses inside some area
    AreasByStart areasByStart_;
};

// Entries are created in the order of the first pass, so landmarks taken in
// the order of creation come nearly in the order of their instructions'
// addresses. Each is put at its place among its kind in that order (a bit per
// entry, counted), and a list is sorted only when that is not its order (an
// image that runs past 16'FFFF).
class CreationOrder {
public:
    explicit CreationOrder(int entries) : bits_(static_cast<std::size_t>(entries) / 64 + 1), before_(bits_.size()) {}

    void Add(int entry) { bits_[Word(entry)] |= Bit(entry); }
    // Counts the entries added; Place then answers.
    std::size_t Count() {
        std::uint32_t count = 0;
        for (std::size_t word = 0; word < bits_.size(); ++word) {
            before_[word] = count;
            count += static_cast<std::uint32_t>(std::popcount(bits_[word]));
        }
        return count;
    }
    // How many entries added were created before this one.
    std::size_t Place(int entry) const {
        return before_[Word(entry)] + static_cast<std::size_t>(std::popcount(bits_[Word(entry)] & (Bit(entry) - 1)));
    }

private:
    static std::size_t Word(int entry) { return static_cast<std::size_t>(entry) / 64; }
    static std::uint64_t Bit(int entry) { return std::uint64_t{1} << (static_cast<unsigned>(entry) % 64); }

    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> before_;
};

void Analysis::IndexLandmarks() {
    CreationOrder pathEndOrder(table_.EntryCount());
    CreationOrder transferOrder(table_.EntryCount());
    const auto isPathEnd = [](const SymbolEntry& entry) { return (entry.kind & KindPathEnd) != 0; };
    const auto isOpenTransfer = [](const SymbolEntry& entry) {
        return (entry.kind & KindTransfer) != 0 && (entry.marks & MarkFollowed) == 0;
    };
    for (int e = table_.First(SymbolClass::Address); e != kNoEntry; e = table_.Entry(e).next) {
        const SymbolEntry& entry = table_.Entry(e);
        if (isPathEnd(entry)) {
            pathEndOrder.Add(e);
        } else if (isOpenTransfer(entry)) {
            transferOrder.Add(e);
        }
    }
    pathEnds_.resize(pathEndOrder.Count());
    transfers_.resize(transferOrder.Count());
    int rank = 0;
    for (int e = table_.First(SymbolClass::Address); e != kNoEntry; e = table_.Entry(e).next, ++rank) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.kind & KindTransfer) != 0) transferTargets_.Add(entry.value);
        if (isPathEnd(entry)) {
            pathEnds_[pathEndOrder.Place(e)] = {std::min<std::uint32_t>(entry.value, entry.fromAddress), rank, e};
        } else if (isOpenTransfer(entry)) {
            transfers_[transferOrder.Place(e)] = {entry.fromAddress, rank, e};
        }
    }
    if (!std::is_sorted(transfers_.begin(), transfers_.end())) std::sort(transfers_.begin(), transfers_.end());
    transferBlocks_.Index(transfers_);
    nextUnfollowed_.resize(transfers_.size() + 1);
    for (std::uint32_t i = 0; i < nextUnfollowed_.size(); ++i) nextUnfollowed_[i] = i;
    if (!std::is_sorted(pathEnds_.begin(), pathEnds_.end())) std::sort(pathEnds_.begin(), pathEnds_.end());
    pathEndBlocks_.Index(pathEnds_);
    bestFrom_.resize(pathEnds_.size());
    for (std::size_t i = pathEnds_.size(); i-- > 0;) {
        const Landmark own{table_.Entry(pathEnds_[i].entry).value, pathEnds_[i].rank, pathEnds_[i].entry};
        bestFrom_[i] = i + 1 < pathEnds_.size() && bestFrom_[i + 1] < own ? bestFrom_[i + 1] : own;
    }
}

bool Analysis::BestPathEnd(std::uint32_t address, Landmark& best) const {
    const std::size_t at = pathEndBlocks_.AtOrAfter(pathEnds_, address);
    if (at == pathEnds_.size()) return false;
    best = bestFrom_[at];
    return true;
}

// The nearest landmark at or after analysisAddress.
Analysis::Event Analysis::NextEvent(int& chosen) {
    for (;;) {
        Landmark pathEnd;
        const bool hasPathEnd = BestPathEnd(analysisAddress_, pathEnd);
        const std::uint32_t transfer =
            FirstUnfollowed(static_cast<std::uint32_t>(transferBlocks_.AtOrAfter(transfers_, analysisAddress_)));
        const bool hasTransfer = transfer < transfers_.size();
        if (!hasPathEnd && !hasTransfer) return Event::None;
        const bool takeTransfer = hasTransfer && (!hasPathEnd || transfers_[transfer] < pathEnd);
        if (!takeTransfer) {
            table_.Entry(pathEnd.entry).marks |= MarkFollowed;
            chosen = pathEnd.entry;
            return Event::PathEnd;
        }
        const Landmark taken = transfers_[transfer];
        nextUnfollowed_[transfer] = transfer + 1;
        table_.Entry(taken.entry).marks |= MarkFollowed;
        // A transfer right behind the end of a path is taken only when the
        // jumping instruction is itself a jump target; otherwise it is dropped.
        if (hasPathEnd && taken.key == pathEnd.key && !transferTargets_.Has(taken.key)) continue;
        chosen = taken.entry;
        return Event::Transfer;
    }
}

void Analysis::SetEnd(int area, std::uint32_t end) {
    LinkedArea& changed = areas_.At(area);
    // The addresses the area gains are covered.
    const std::uint32_t from = std::max(changed.end, changed.start);
    changed.end = end;
    covered_.AddRange(from, std::min(end, kAddressSlots));
}

std::uint32_t Analysis::FirstUnfollowed(std::uint32_t index) {
    std::uint32_t root = index;
    while (nextUnfollowed_[root] != root) root = nextUnfollowed_[root];
    // Later searches skip the followed run at once.
    while (nextUnfollowed_[index] != root) {
        const std::uint32_t following = nextUnfollowed_[index];
        nextUnfollowed_[index] = root;
        index = following;
    }
    return root;
}

bool Analysis::IsInsideArea(std::uint32_t address) const { return address < kAddressSlots && covered_.Has(address); }

int Analysis::NewArea(std::uint32_t address) {
    LinkedArea area;
    area.start = address;
    area.end = address;
    area.isProgram = true;
    areas_.pool.push_back(area);
    return static_cast<int>(areas_.pool.size()) - 1;
}

// The new area goes behind every area that starts at or before the address,
// which is where the walk for the first gap that holds it stops when the
// address lies inside no area.
int Analysis::InsertArea(std::uint32_t address) {
    const int added = NewArea(address);
    // The first area starts at the start address, at or below any target in the image.
    LinkedArea& previous = areas_.At(areasByStart_.AtOrBelow(address));
    areas_.At(added).next = previous.next;
    previous.next = added;
    areasByStart_.Set(added);
    return added;
}

void Analysis::GoBack() {
    Letter('b');
    analysisAddress_ = returnStack_[static_cast<std::size_t>(depth_ - 1)].first;
    areas_.currentArea = returnStack_[static_cast<std::size_t>(depth_ - 1)].second;
    --depth_;
}

// Merges each area with the ones that touch or overlap it. A merge leaves the
// areas before the survivor as they were, so the walk goes on from the survivor.
void Analysis::MakeContiguous() {
    report_ += '\n';
    report_ += "Make Program areas contiguous: ";
    int previous = areas_.firstArea;
    while (areas_.At(previous).next != kNoArea) {
        const int absorbed = areas_.At(previous).next;
        if (areas_.At(previous).end >= areas_.At(absorbed).start) {
            Letter('.');
            areas_.At(previous).end = areas_.At(absorbed).end;
            areas_.At(previous).next = areas_.At(absorbed).next;
        } else {
            previous = absorbed;
        }
    }
}

void Analysis::AddDataAreas() {
    report_ += '\n';
    report_ += "Add Data areas: ";
    const std::uint32_t endAddress = bounds_.end;
    int previous = areas_.firstArea;
    for (;;) {
        const int following = areas_.At(previous).next;
        const std::uint32_t gapStart = areas_.At(previous).end;
        if (following == kNoArea) {
            if (gapStart < endAddress) {
                Letter('D');
                const int data = NewArea(gapStart);
                areas_.At(data).end = endAddress;
                areas_.At(data).isProgram = false;
                areas_.At(previous).next = data;
            }
            return;
        }
        if (gapStart < areas_.At(following).start) {
            Letter('D');
            const int data = NewArea(gapStart);
            areas_.At(data).end = areas_.At(following).start;
            areas_.At(data).isProgram = false;
            areas_.At(data).next = following;
            areas_.At(previous).next = data;
        }
        previous = areas_.At(previous).next;
    }
}

std::vector<Area> Analysis::Run() {
    report_ += '\n';
    report_ += "Find Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)\n";
    IndexLandmarks();
    // Every transfer followed adds at most one area and a few letters, every
    // area at most one data area after it.
    const std::size_t maxAreas = 2 * (transfers_.size() + 1) + 1;
    report_.reserve(report_.size() + 8 * (transfers_.size() + 2) + 256);
    areasByStart_.Reserve(transfers_.size() + 1);

    areas_.pool.clear();
    areas_.pool.reserve(maxAreas);
    analysisAddress_ = bounds_.start;
    areas_.firstArea = NewArea(bounds_.start);
    areas_.currentArea = areas_.firstArea;
    areasByStart_.Set(areas_.firstArea);
    depth_ = 0;

    for (;;) {
        int chosen = kNoEntry;
        const Event event = NextEvent(chosen);
        if (event == Event::PathEnd) {
            Letter('E');
            analysisAddress_ = table_.Entry(chosen).value;
            SetEnd(areas_.currentArea, analysisAddress_);
            if (depth_ == 0) break;
            GoBack();
        } else if (event == Event::Transfer) {
            Letter('J');
            const SymbolEntry& landmark = table_.Entry(chosen);
            analysisAddress_ = landmark.fromAddress;
            SetEnd(areas_.currentArea, analysisAddress_);
            ++depth_;
            if (depth_ > kReturnStackSize) StopRun(FatalCode::AnalyzeStackOverflow);
            Letter('s');
            returnStack_[static_cast<std::size_t>(depth_ - 1)] = {analysisAddress_, areas_.currentArea};
            analysisAddress_ = landmark.value;
            if (bounds_.Holds(analysisAddress_) && !IsInsideArea(analysisAddress_)) {
                areas_.currentArea = InsertArea(analysisAddress_);
            } else {
                GoBack();
            }
        } else {
            Letter('T');
            if (depth_ == 0) break;
            GoBack();
        }
    }
    MakeContiguous();
    AddDataAreas();
    // The landmarks are done with: their memory can serve the result.
    ReleaseLandmarks();
    std::size_t count = 0;
    for (int a = areas_.firstArea; a != kNoArea; a = areas_.At(a).next) ++count;
    std::vector<Area> areas;
    areas.reserve(count);
    for (int a = areas_.firstArea; a != kNoArea; a = areas_.At(a).next) {
        const LinkedArea& area = areas_.At(a);
        areas.push_back({area.start, area.end, area.isProgram});
    }
    return areas;
}

}  // namespace

std::vector<Area> FindProgramAreas(SymbolTable& symbols, ImageBounds bounds, std::string& report) {
    return Analysis(symbols, bounds, report).Run();
}

bool AreaCursor::InProgramArea(std::uint32_t address) {
    const auto stepOn = [&] {
        if (current_ + 1 == areas_.size()) StopRun(FatalCode::AreaTreeTruncated);
        ++current_;
    };
    if (address >= areas_[current_].end) stepOn();
    while (!areas_[current_].loaded && address >= areas_[current_].end) stepOn();
    return areas_[current_].isProgram;
}

}  // namespace vexa::disasm

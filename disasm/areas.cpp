#include "disasm/areas.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

#include "disasm/fatal_error.h"

namespace vexa::disasm {

namespace {

constexpr int kReturnStackSize = 60;
constexpr std::uint32_t kAddressSlots = 65537;

constexpr int kNoArea = -1;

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
        : table_(symbols), bounds_(bounds), report_(report) {}

    std::vector<Area> Run();

private:
    enum class Event { None, PathEnd, Transfer };

    void IndexLandmarks();
    Event NextEvent(int& chosen);
    bool BestPathEnd(std::uint32_t address, Landmark& best) const;
    void SetEnd(int area, std::uint32_t end);
    bool IsInsideArea(std::uint32_t address) const;
    int NewArea(std::uint32_t address);
    int InsertArea(std::uint32_t address);
    void GoBack();
    void MakeContiguous();
    void AddDataAreas();
    void Letter(char letter) { report_ += letter; }

    SymbolTable& table_;
    ImageBounds bounds_;
    std::string& report_;
    AreaPool areas_;
    std::uint32_t analysisAddress_ = 0;
    std::array<std::pair<std::uint32_t, int>, kReturnStackSize> returnStack_{};
    int depth_ = 0;

    std::set<Landmark> transfers_;
    std::vector<Landmark> pathEnds_;      // key: the smaller of value and instruction address
    std::vector<Landmark> bestFrom_;      // best path end of pathEnds_[i..]; key: value
    std::vector<bool> transferTarget_;    // some transfer names this address

    std::vector<bool> covered_;           // addresses inside some area
    std::vector<std::uint32_t> nextUncovered_;
    std::map<std::uint32_t, int> lastByStart_;  // the last area (in list order) of each start
};

void Analysis::IndexLandmarks() {
    transferTarget_.assign(kAddressSlots, false);
    int rank = 0;
    for (int e = table_.First(SymbolClass::Address); e != kNoEntry; e = table_.Entry(e).next, ++rank) {
        const SymbolEntry& entry = table_.Entry(e);
        if ((entry.kind & KindTransfer) != 0) transferTarget_[entry.value] = true;
        if ((entry.kind & KindPathEnd) != 0) {
            pathEnds_.push_back({std::min<std::uint32_t>(entry.value, entry.fromAddress), rank, e});
        } else if ((entry.kind & KindTransfer) != 0 && (entry.marks & MarkFollowed) == 0) {
            transfers_.insert({entry.fromAddress, rank, e});
        }
    }
    std::sort(pathEnds_.begin(), pathEnds_.end());
    bestFrom_.resize(pathEnds_.size());
    for (std::size_t i = pathEnds_.size(); i-- > 0;) {
        const Landmark own{table_.Entry(pathEnds_[i].entry).value, pathEnds_[i].rank, pathEnds_[i].entry};
        bestFrom_[i] = i + 1 < pathEnds_.size() && bestFrom_[i + 1] < own ? bestFrom_[i + 1] : own;
    }
}

bool Analysis::BestPathEnd(std::uint32_t address, Landmark& best) const {
    const auto at = std::lower_bound(pathEnds_.begin(), pathEnds_.end(), Landmark{address, -1, kNoEntry});
    if (at == pathEnds_.end()) return false;
    best = bestFrom_[static_cast<std::size_t>(at - pathEnds_.begin())];
    return true;
}

// The nearest landmark at or after analysisAddress.
Analysis::Event Analysis::NextEvent(int& chosen) {
    for (;;) {
        Landmark pathEnd;
        const bool hasPathEnd = BestPathEnd(analysisAddress_, pathEnd);
        const auto transfer = transfers_.lower_bound({analysisAddress_, -1, kNoEntry});
        const bool hasTransfer = transfer != transfers_.end();
        if (!hasPathEnd && !hasTransfer) return Event::None;
        const bool takeTransfer = hasTransfer && (!hasPathEnd || *transfer < pathEnd);
        if (!takeTransfer) {
            table_.Entry(pathEnd.entry).marks |= MarkFollowed;
            chosen = pathEnd.entry;
            return Event::PathEnd;
        }
        const Landmark taken = *transfer;
        transfers_.erase(transfer);
        table_.Entry(taken.entry).marks |= MarkFollowed;
        // A transfer right behind the end of a path is taken only when the
        // jumping instruction is itself a jump target; otherwise it is dropped.
        if (hasPathEnd && taken.key == pathEnd.key && !transferTarget_[taken.key]) continue;
        chosen = taken.entry;
        return Event::Transfer;
    }
}

void Analysis::SetEnd(int area, std::uint32_t end) {
    LinkedArea& changed = areas_.At(area);
    // Mark the addresses the area gains as covered, skipping covered runs.
    std::uint32_t address = std::max(changed.end, changed.start);
    changed.end = end;
    auto findUncovered = [this](std::uint32_t a) {
        std::uint32_t root = a;
        while (nextUncovered_[root] != root) root = nextUncovered_[root];
        while (nextUncovered_[a] != root) {
            const std::uint32_t following = nextUncovered_[a];
            nextUncovered_[a] = root;
            a = following;
        }
        return root;
    };
    for (address = findUncovered(address); address < end; address = findUncovered(address)) {
        covered_[address] = true;
        nextUncovered_[address] = address + 1;
    }
}

bool Analysis::IsInsideArea(std::uint32_t address) const { return address < kAddressSlots && covered_[address]; }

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
    auto before = lastByStart_.upper_bound(address);
    --before;  // the first area starts at the start address, at or below any target in the image
    LinkedArea& previous = areas_.At(before->second);
    areas_.At(added).next = previous.next;
    previous.next = added;
    lastByStart_[address] = added;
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
    covered_.assign(kAddressSlots, false);
    nextUncovered_.resize(kAddressSlots + 1);
    for (std::uint32_t a = 0; a <= kAddressSlots; ++a) nextUncovered_[a] = a;

    areas_.pool.clear();
    analysisAddress_ = bounds_.start;
    areas_.firstArea = NewArea(bounds_.start);
    areas_.currentArea = areas_.firstArea;
    lastByStart_[bounds_.start] = areas_.firstArea;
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
    std::vector<Area> areas;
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
    // More than one step only past a gap between loaded bytes.
    while (address >= areas_[current_].end) {
        if (current_ + 1 == areas_.size()) StopRun(FatalCode::AreaTreeTruncated);
        ++current_;
    }
    return areas_[current_].isProgram;
}

}  // namespace vexa::disasm

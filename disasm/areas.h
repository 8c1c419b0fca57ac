// Program and data areas: between the passes the flow of execution is
// followed from the start address through the landmarks of the first pass
// (jump and call targets, ends of paths); the second pass asks, line by
// line, whether it is in a program or a data area.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::disasm {

struct RunContext;

constexpr int kNoArea = -1;

struct Area {
    int next = kNoArea;
    std::uint32_t start = 0;
    // First address after the area; up to 65536.
    std::uint32_t end = 0;
    bool isProgram = true;
};

// The areas in ascending order of start, linked from firstArea. Areas live in
// a pool; merged ones are unlinked.
struct AreaTree {
    std::vector<Area> pool;
    int firstArea = kNoArea;
    int currentArea = kNoArea;

    Area& At(int index) { return pool[static_cast<std::size_t>(index)]; }
    const Area& At(int index) const { return pool[static_cast<std::size_t>(index)]; }
};

void EndOfFirstPass(RunContext& run);
// The analysis between the passes; builds the area tree.
void FindProgramAreas(RunContext& run);
// Second pass, per line: moves to the next area when the line starts at or
// after the end of the current one; true for a line in a program area.
bool AdvanceArea(RunContext& run);

}  // namespace vexa::disasm

// Program and data areas: between the passes the flow of execution is
// followed from the start address through the landmarks of the first pass
// (jump and call targets, ends of paths); the second pass asks, line by
// line, whether it is in a program or a data area.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::disasm {

struct RunContext;

struct Area {
    int next = -1;
    std::uint32_t start = 0;
    // First address after the area; up to 65536.
    std::uint32_t end = 0;
    bool isProgram = true;
};

// The areas in ascending order of start, linked from firstArea. Areas live in
// a pool; merged ones are unlinked.
struct AreaTree {
    std::vector<Area> pool;
    int firstArea = -1;
    int currentArea = -1;

    Area& At(int index) { return pool[static_cast<std::size_t>(index)]; }
    const Area& At(int index) const { return pool[static_cast<std::size_t>(index)]; }
};

void EndOfFirstPass(RunContext& run);
}  // namespace vexa::disasm

// Program and data areas: between the passes the flow of execution is
// followed from the start address through the landmarks of the first pass
// (jump and call targets, ends of paths); the second pass asks, line by
// line, whether it is in a program or a data area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disasm/data_lines.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

struct Area {
    std::uint32_t start = 0;
    // First address after the area; up to 65536.
    std::uint32_t end = 0;
    bool isProgram = true;
    DataForm form = DataForm::Bytes;
    // Of a text area: where its strings end.
    TextEnd textEnd{};
    // False for a gap between the loaded bytes of an image of records: no
    // line starts in it.
    bool loaded = true;
};

// The analysis between the passes: the areas in ascending order of start.
// Its progress letters and headings are appended to `report` (the console
// text of the analysis, which the caller shows). Marks the landmarks it
// follows; fatal when the calls nest too deep.
std::vector<Area> FindProgramAreas(SymbolTable& symbols, ImageBounds bounds, std::string& report);

// The second pass's place among the areas.
class AreaCursor {
public:
    AreaCursor() = default;
    explicit AreaCursor(std::vector<Area> areas) : areas_(std::move(areas)) {}

    // Moves to the next area when the line starts at or after the end of the
    // current one (fatal past the last), and on over a gap; true for a line
    // in a program area. It moves one area a line otherwise: an empty
    // program area is entered by the line after the area before it, and
    // yields one program line.
    bool InProgramArea(std::uint32_t address);
    const Area& Current() const { return areas_[current_]; }
    const std::vector<Area>& Areas() const { return areas_; }

private:
    std::vector<Area> areas_;
    std::size_t current_ = 0;
};

}  // namespace vexa::disasm

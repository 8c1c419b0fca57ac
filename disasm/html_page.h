// The page to browse: the disassembly as one self-contained HTML file, in
// the listing's columns, with its labels linked to their lines and back, a
// map of the address space at the top, and what the user and the analysis
// said about the image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disasm/cross_references.h"
#include "disasm/run_views.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm {

// A place the map points out: an entry point, a name of the user's.
struct MapMark {
    std::uint16_t address = 0;
    std::string text;
};

// A note on a place: a comment of the user's, the reason the analysis gives
// for a program area.
struct PlaceNote {
    std::uint16_t address = 0;
    std::string text;
};

struct PageSource {
    std::string_view title;
    // The output as the run wrote it (without cross-reference comments).
    std::string_view text;
    std::string_view lineEnd;
    bool listing = false;
    // The instruction and data lines, in the order of the text.
    std::span<const LoggedLine> lines;
    const CrossReferences* uses = nullptr;
    ImageBounds image;
    std::vector<MapMark> entries;
    std::vector<MapMark> names;
    std::vector<PlaceNote> comments;
    std::vector<PlaceNote> reasons;
    // What the analysis reported on the console.
    std::string_view findings;
};

// A stretch of the address space whose bytes all became the same.
struct MapArea {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ByteUse use = ByteUse::Outside;
};

// The map: rows of `rowBytes` bytes (a power of two, at most 64 rows) from
// `first` to `end`, which hold the image; its areas cut where what the bytes
// became changes, whatever the rows.
struct MapLayout {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    std::uint32_t rowBytes = 0;
    std::vector<MapArea> areas;
};

MapLayout LayOutMap(const PageSource& source);

std::string RenderPage(const PageSource& source);

// Text made safe for HTML, in text and in attributes within double quotes:
// & < > and " as references.
std::string Escaped(std::string_view text);

}  // namespace vexa::disasm

// The deeper code analysis: code that the flow from the trusted entries does
// not reach, found through restart vectors, tables of code addresses, rows
// of jumps and addresses loaded to be jumped through or pushed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disasm/analysis/code_trace.h"
#include "disasm/loaded_image.h"
#include "disasm/processor.h"

namespace vexa::disasm {

// A table of 16-bit code addresses: the words at first, first + 2, ...,
// up to end - 1. Its bytes are data; each word names a routine.
struct PointerTable {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// What the analysis added, by the kind of evidence that led to it.
struct DeepFindings {
    int vectors = 0;          // restart and interrupt vectors taken as code
    int pointerTables = 0;    // tables of code addresses
    int pointerEntries = 0;   // their words
    int jumpTables = 0;       // runs of JP nn rows
    int jumpRows = 0;         // their rows
    int loadedAddresses = 0;  // addresses loaded into a pair, then jumped through or pushed
    int relativeCalls = 0;    // calls whose routine takes the inline byte after them as a distance
    int gaps = 0;             // unknown bytes after code taken as code on strong evidence
    int rejected = 0;         // candidates (a table counts once) that did not hold up
    std::vector<PointerTable> tables;  // in address order
};

// A table of code addresses is looked for only where known code loads an
// address and then, in the same straight flow, jumps through a pair or
// pushes one and returns: a dispatcher that reads its jump from the table.
// It needs this many words that hold up. Runs of words that no dispatcher
// names are left alone: in texts, byte tables and tables of data addresses
// chance makes too many of them hold up.
constexpr int kLeastTableEntries = 2;
// A table may hold up to this many words in a row that name no byte of the
// image (holes: routines elsewhere), when an entry that holds up follows.
constexpr int kMostTableHoles = 2;
// A run of JP nn rows needs this many to be taken for a jump table.
constexpr int kLeastJumpRows = 3;

// Called after the trusted flows are traced into `map`: adds the code that
// candidates of each kind lead to, when it holds up (see TryCandidate),
// until a round finds nothing new. Accepted tables of code addresses are
// marked as data; a candidate that does not hold up leaves the map as it was.
// A table's words after its first kLeastTableEntries are taken one at a time
// once nothing else finds more, and a flow found later that runs into one of
// them ends the table before it (the code its entries led to stays).
// Calls to routines that take inline bytes go on after them (see
// FlowAfterCall); `routines` may be none.
DeepFindings FindMoreCode(const LoadedImage& image, ProcessorSetting processor, CodeMap& map,
                          InlineRoutines* routines = nullptr);

// One line for the console, e.g. "Deeper analysis: 8 vectors, 3 tables of
// code addresses (41 entries), 1 jump table (17 rows), 12 loaded addresses,
// 0 relative calls, 2 gaps; 57 candidates rejected".
std::string FindingsText(const DeepFindings& findings);

}  // namespace vexa::disasm

// The plan of an image made before the passes, when the user tells more
// about it (a control file, entry points, the deeper analysis, an image of
// records): its program and data areas, the user's names and comments.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "disasm/analysis/areas.h"
#include "disasm/control_file.h"
#include "disasm/loaded_image.h"
#include "disasm/processor.h"

namespace vexa::disasm {

struct PlanRequest {
    ProcessorSetting processor;
    // The flow is followed from here (and from `entries`).
    std::uint16_t startAddress = 0;
    std::vector<std::uint16_t> entries;
    // Checked directives of the control file (none without one).
    std::span<const Directive> directives;
    // False for "Disassemble all.": everything but the user's data is code.
    bool findAreas = true;
    bool deepAnalysis = false;
    // A comment before every program area that says how it was found.
    bool why = false;
};

struct UserName {
    std::uint16_t address = 0;
    std::string name;
};

struct UserComment {
    std::uint16_t address = 0;
    std::string text;
    int line = 0;  // of the control file
};

// NUMBER: the 16-bit immediate of the instruction at the address is a number.
struct UserNumber {
    std::uint16_t address = 0;
    int line = 0;  // of the control file
};

struct ImagePlan {
    // Ascending, contiguous from the image's first address to its end; gaps
    // between loaded bytes are data areas that no line visits.
    std::vector<Area> areas;
    // Ascending by address; places outside the image too.
    std::vector<UserName> names;
    // Names of ports (PORT), ascending by port.
    std::vector<UserName> portNames;
    // Where the flow is entered from outside the code: the user's entry
    // points (CODE, the command line's) and the vectors the deeper analysis
    // takes. Each gets a label line, referred to or not. Ascending.
    std::vector<std::uint16_t> entryLabels;
    // Ascending by address, in the order of the file within one address.
    std::vector<UserComment> comments;
    // Ascending by address.
    std::vector<UserNumber> numbers;
    // How the analysis came to each program area, by its first address
    // ("the start address", "the vector at 16'38"), as --why says it.
    std::vector<UserComment> reasons;
    // What the analysis did, as the console shows it.
    std::string report;
};

// The spans of loaded bytes, as the control file's checks take them.
std::vector<ImageSpan> LoadedSpans(const LoadedImage& image);

ImagePlan PlanImage(const LoadedImage& image, const PlanRequest& request);

}  // namespace vexa::disasm

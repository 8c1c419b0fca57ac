// The control file that a run writes: what its analysis decided (entry
// points, program and data areas, tables) with the user's names, comments
// and other directives, so that the user can read it, correct it and run
// again; fed back as it stands, it gives the same output.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "disasm/analysis/image_plan.h"
#include "disasm/control_file.h"

namespace vexa::disasm {

// The text of the control file for `plan`, which was made from the
// `directives` of the run's own control file (none without one);
// `imageName` is named in its first comment.
std::string ControlFileText(const ImagePlan& plan, std::span<const Directive> directives, std::string_view imageName);

}  // namespace vexa::disasm

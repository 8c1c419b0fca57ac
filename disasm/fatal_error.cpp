#include "disasm/fatal_error.h"

namespace vexa::disasm {

void StopRun(FatalCode code) { throw FatalStop(code); }

std::string FatalMessage(FatalCode code, std::string_view fileName) {
    switch (code) {
        case FatalCode::AreaTreeTruncated: return "Area tree truncated";
        case FatalCode::CannotOpen: return "Cannot open " + std::string(fileName);
        case FatalCode::CannotCreate: return "Error to create " + std::string(fileName);
        case FatalCode::AnalyzeStackOverflow: return "Analyze stack overflow";
        case FatalCode::CannotResetSource: return "Cannot reset source";
        case FatalCode::CommandLineEmpty: return "Command line empty";
    }
    return {};
}

}  // namespace vexa::disasm

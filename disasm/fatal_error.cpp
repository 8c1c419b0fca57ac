/*
 * Raises the errors that end a run and words them: StopRun throws the code with its detail, and
 * FatalMessage later joins them with the name of the file concerned.
 */
#include "disasm/fatal_error.h"

namespace vexa::disasm {

namespace {

// Why a file could not be used, after its name.
std::string Reason(const FatalStop& stop) { return stop.Detail().empty() ? std::string() : ": " + stop.Detail(); }

}  // namespace

void StopRun(FatalCode code, std::string detail) { throw FatalStop(code, std::move(detail)); }

std::string FatalMessage(const FatalStop& stop, std::string_view fileName) {
    switch (stop.Code()) {
        case FatalCode::AreaTreeTruncated: return "Area tree truncated";
        case FatalCode::CannotOpen: return "Cannot open " + std::string(fileName) + Reason(stop);
        case FatalCode::CannotCreate: return "Error to create " + std::string(fileName) + Reason(stop);
        case FatalCode::CannotCreatePage: return "Error to create " + stop.Detail();
        case FatalCode::AnalyzeStackOverflow: return "Analyze stack overflow";
        case FatalCode::CannotResetSource: return "Cannot reset source";
        case FatalCode::CommandLineEmpty: return "Command line empty";
        case FatalCode::BadControlFile:
        case FatalCode::BadHexFile:
        case FatalCode::ImageTooLarge: return stop.Detail();
    }
    // Reached for a value outside the enumeration, as each named code returns above. With no
    // default label, a compiler can warn when a new code has no message.
    return {};
}

}  // namespace vexa::disasm

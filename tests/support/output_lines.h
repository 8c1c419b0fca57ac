// Reading the output text files of a run: lines that end with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa::testing {

// The lines of a text, split at CR LF, without it (a last line without CR LF
// counts too).
std::vector<std::string> Lines(std::string_view text);
// The lines joined, each ended by CR LF, as an output file holds them.
std::string CrLf(const std::vector<std::string>& lines);
// Every line of the text ends with CR LF, the last one too; no lone CR or LF.
bool EveryLineEndsWithCrLf(std::string_view text);
// The text with each TAB shown as '|'.
std::string ShowTabs(std::string_view text);

}  // namespace vexa::testing

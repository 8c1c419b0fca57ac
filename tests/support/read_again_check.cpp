// Lines of an output and of its translation side by side, each with whether
// an error marker line follows it.
#include "read_again_check.h"

#include <algorithm>

#include "output_lines.h"

namespace vexa::testing {

namespace {

struct OutputLine {
    std::string text;
    bool marked = false;
};

// A marker line begins, after blanks, with "^".
bool IsMarkerLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '^';
}

std::vector<OutputLine> Read(std::string_view output) {
    std::vector<OutputLine> lines;
    for (std::string& line : Lines(output)) {
        if (IsMarkerLine(line)) {
            if (!lines.empty()) lines.back().marked = true;
        } else {
            lines.push_back({std::move(line), false});
        }
    }
    return lines;
}

bool IsOwnLine(std::string_view line, const std::vector<std::string_view>& ownLines) {
    return std::any_of(ownLines.begin(), ownLines.end(), [&](std::string_view own) { return line.substr(0, own.size()) == own; });
}

}  // namespace

std::vector<std::string> LinesChangedWithoutMark(std::string_view first, std::string_view again,
                                                 const std::vector<std::string_view>& ownLines) {
    const std::vector<OutputLine> before = Read(first);
    const std::vector<OutputLine> after = Read(again);
    std::vector<std::string> changed;
    std::size_t j = 0;
    for (const OutputLine& line : before) {
        // Lines written of the translator's own accord stand before the line
        // that caused them.
        while (j < after.size() && after[j].text != line.text && IsOwnLine(after[j].text, ownLines)) ++j;
        if (j == after.size()) {
            changed.push_back(line.text + " -> (no line)");
            return changed;
        }
        const OutputLine& translated = after[j++];
        // A line marked the first time is no translation to keep.
        if (!line.marked && !translated.marked && translated.text != line.text) {
            changed.push_back(line.text + " -> " + translated.text);
        }
    }
    while (j < after.size() && IsOwnLine(after[j].text, ownLines)) ++j;
    if (j != after.size()) changed.push_back("(no line) -> " + after[j].text);
    return changed;
}

}  // namespace vexa::testing

/*
 * Splits, joins and checks texts whose lines end with CR LF, and makes their TABs visible; the
 * functions share no state.
 */
#include "tests/support/output_lines.h"

#include <algorithm>

namespace vexa::testing {

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find("\r\n", begin);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(begin, end - begin));
        // After a last line without CR LF this lands past the size, which ends the loop.
        begin = end + 2;
    }
    return lines;
}

std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool EveryLineEndsWithCrLf(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    // The loop has already tied each LF to its CR, so a final LF proves a full CR LF.
    return text.empty() || text.back() == '\n';
}

std::string ShowTabs(std::string_view text) {
    std::string shown(text);
    std::replace(shown.begin(), shown.end(), '\t', '|');
    return shown;
}

}  // namespace vexa::testing

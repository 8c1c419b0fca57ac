// The error display and the line start of the translators' console.
#include "console_log.h"

#include "characters.h"

namespace vexa {

// Shows translation errors with a marker line under the column: for a line of a tab and "AB",
// column 3 and number 45 give the tab, one space and "^ 45".
void AppendMarker(std::string& out, std::string_view line, int column, int number) {
    for (int position = 1; position < column; ++position) {
        const char ch = position <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(position - 1)] : ' ';
        out.push_back(IsBlankCharacter(ch) ? ch : ' ');
    }
    out.append("^ ");
    out.append(std::to_string(number));
}

void ConsoleLog::EnsureConsoleLineStart() {
    if (!consoleAtLineStart) console.Write('\n');
    consoleAtLineStart = true;
}

void ConsoleLog::ShowError(std::string_view line, int column, int number) {
    ++errorCount;
    // An open row of stars would push the line to the right, away from its marker.
    EnsureConsoleLineStart();
    display_.assign(line);
    display_.push_back('\n');
    AppendMarker(display_, line, column, number);
    display_.push_back('\n');
    console.Write(display_);
}

}  // namespace vexa

// The console as the translators' line loop and scanner share it: the error
// count, whether a row of progress stars is open, and the error display
// with its marker line.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"

namespace vexa {

// The marker line under an erroneous line: the line's own tabs and spaces up
// to the column, spaces for every other character, then "^ " and the number.
void AppendMarker(std::string& out, std::string_view line, int column, int number);

class ConsoleLog {
public:
    explicit ConsoleLog(Console& console) : console(console) {}

    // Ends an open row of progress stars with a newline.
    void EnsureConsoleLineStart();

    // Counts an error and shows it at once: the line as it stood, and its
    // marker. Shown when it happens, so that a later failure to write the
    // line cannot lose it.
    void ShowError(std::string_view line, int column, int number);

    Console& console;
    long long errorCount = 0;
    bool consoleAtLineStart = true;

private:
    std::string display_;
};

}  // namespace vexa

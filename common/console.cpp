/*
 * Writes console text and reads answers by the line, turning a failed stream into IoError. Each
 * write or flush ends in Check. ReadLine flushes first, so a question is visible before the
 * program waits for its answer.
 */
#include "console.h"

#include <istream>
#include <ostream>

#include "run_failure.h"

namespace vexa {

void Console::Check() {
    if (!out_) throw IoError("console write failed");
}

void Console::Write(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    Check();
}

void Console::Write(char ch) {
    out_.put(ch);
    Check();
}

void Console::WriteLine(std::string_view text) {
    Write(text);
    Write('\n');
}

void Console::Flush() {
    out_.flush();
    Check();
}

std::optional<std::string> Console::ReadLine() {
    Flush();
    if (inputEnded_) return std::nullopt;
    std::string line;
    bool any = false;
    for (;;) {
        const int c = in_.get();
        if (c == std::char_traits<char>::eof()) {
            if (in_.bad()) throw IoError("console read failed");
            inputEnded_ = true;
            // A last line without a line end is still returned; the call after it returns nothing.
            if (!any) return std::nullopt;
            return line;
        }
        any = true;
        if (c == '\n') return line;
        if (c == '\r') {
            if (in_.peek() == '\n') in_.get();
            return line;
        }
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace vexa

// The console: standard output for banners, questions, messages and
// progress, standard input for answers. Both are streams so that a whole run
// can be driven in-process. The console uses the platform's line end ("\n").
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace vexa {

class Console {
public:
    Console(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    void Write(std::string_view text);
    void Write(char ch);
    void WriteLine(std::string_view text = {});
    void Flush();

    // Flushes the console, then reads one line without its line end (LF, CR LF
    // or a lone CR). Returns nothing once standard input has ended.
    std::optional<std::string> ReadLine();
    bool InputEnded() const { return inputEnded_; }

private:
    void Check();

    std::istream& in_;
    std::ostream& out_;
    bool inputEnded_ = false;
};

}  // namespace vexa

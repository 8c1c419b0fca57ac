// What the Unix-style command lines of the three programs share: the
// standard streams they are given, the choice between the two command
// lines, the progress display on standard error, the version.
#pragma once

#include <iosfwd>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The version of the tool set, the same for the three programs.
inline constexpr std::string_view kVersion = VEXA_VERSION;

struct StandardStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool errorIsTerminal = false;
};

// A command line whose first argument begins with "-" (an option, or "-"
// alone for standard input) is read as a Unix-style command line; any other
// goes to the program's classic command line.
bool IsUnixCommandLine(const std::vector<std::string>& arguments);

// The classic command line's own spelling of a request for help.
bool IsClassicHelpRequest(const std::vector<std::string>& arguments);

void WriteVersion(std::ostream& out, std::string_view program);

// The line that follows every complaint about a command line.
void WriteHelpHint(std::ostream& out, std::string_view program);

// Where a run's console text goes in the Unix-style command line. The runs
// write a star per 100 lines; here a row of stars becomes one counter line
// that is rewritten in place, shown only when `showProgress` (standard
// error is a terminal and no -q). Other text is passed on when `passText`
// (error displays, the dialogue of -i), else dropped.
class ProgressStream : private std::streambuf, public std::ostream {
public:
    ProgressStream(std::ostream& target, std::string_view program, bool showProgress, bool passText);
    ~ProgressStream() override;
    // Removes the counter line, if one is shown.
    void Finish();

private:
    int overflow(int ch) override;

    std::ostream& target_;
    std::string program_;
    bool showProgress_;
    bool passText_;
    long long stars_ = 0;
    bool counterShown_ = false;
    // The line end that the run writes after a row of stars ends the
    // counter line, which is taken away instead.
    bool afterStars_ = false;
};

}  // namespace vexa

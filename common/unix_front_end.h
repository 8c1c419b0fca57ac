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

#include "file_system.h"

namespace vexa {

// The version of the tool set, the same for the three programs.
inline constexpr std::string_view kVersion = VEXA_VERSION;

struct StandardStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool errorIsTerminal = false;
};

enum class CommandLineStyle { Classic, Unix };

// What the choice needs to know of a program's classic command line.
struct ClassicReading {
    // Its options in upper case, as whole arguments: "/D" stands for itself,
    // "/C:" for any argument that begins with it.
    std::vector<std::string_view> options;
    // The name under which it would open its first file (the image or the
    // source), as it builds that name from the arguments.
    std::string firstFile;
};

// Which command line reads `arguments`, so that what a Unix user types works
// and the classic command lines keep working. In this order:
// - no arguments: classic (it reports the empty command line);
// - an argument that begins with "-" (an option, or "-" for a standard
//   stream): Unix-style;
// - an argument that is one of the classic options, in any case: classic;
// - a first argument that names an existing file exactly as given (a path,
//   case kept), which the classic reading would not open under the name it
//   makes of it (upper-cased, with its extension), as `opense.rom`, which it
//   takes for OPENSE.BIN: Unix-style;
// - anything else (DEMO for DEMO.BIN, PROG.BIN, a missing file): classic.
CommandLineStyle ChooseCommandLine(const std::vector<std::string>& arguments, const ClassicReading& classic,
                                   FileSystem& files);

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
    // From now on other text is passed on (or dropped): a run that asks no
    // questions shows what follows its set-up when asked to.
    void PassText(bool passText) { passText_ = passText; }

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

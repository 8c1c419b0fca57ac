#include "unix_front_end.h"

#include <ostream>

namespace vexa {

bool IsUnixCommandLine(const std::vector<std::string>& arguments) {
    return !arguments.empty() && !arguments.front().empty() && arguments.front().front() == '-';
}

bool IsClassicHelpRequest(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && arguments.front() == "/?";
}

void WriteVersion(std::ostream& out, std::string_view program) {
    out << program << " (Z80 VEXA tools) " << kVersion << '\n';
}

void WriteHelpHint(std::ostream& out, std::string_view program) {
    out << "Try '" << program << " --help' for more information.\n";
}

ProgressStream::ProgressStream(std::ostream& target, std::string_view program, bool showProgress, bool passText)
    : std::ostream(static_cast<std::streambuf*>(this)),
      target_(target),
      program_(program),
      showProgress_(showProgress),
      passText_(passText) {}

ProgressStream::~ProgressStream() { Finish(); }

void ProgressStream::Finish() {
    if (!counterShown_) return;
    counterShown_ = false;
    target_ << "\r\033[K" << std::flush;
}

int ProgressStream::overflow(int ch) {
    if (ch == std::char_traits<char>::eof()) return std::char_traits<char>::not_eof(ch);
    if (ch == '*') {
        ++stars_;
        afterStars_ = true;
        if (showProgress_) {
            target_ << '\r' << program_ << ": " << stars_ * 100 << " lines" << std::flush;
            counterShown_ = true;
        }
        return ch;
    }
    const bool endsStars = afterStars_ && ch == '\n';
    afterStars_ = false;
    Finish();
    if (passText_ && !endsStars) {
        target_.put(static_cast<char>(ch));
        if (ch == '\n') target_.flush();
    }
    if (!target_) return std::char_traits<char>::eof();
    return ch;
}

}  // namespace vexa

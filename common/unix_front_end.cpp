/*
 * Chooses between the two command lines and turns a run's console text into a progress display.
 * ProgressStream is its own stream buffer: it sets no put area, so each character written reaches
 * overflow, which counts stars, forwards or drops other text, and calls Finish to erase the
 * counter first. The target stream must outlive it, since the destructor may still write there.
 */
#include "unix_front_end.h"

#include <ostream>

namespace vexa {

namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return upper;
}

bool IsClassicOption(const std::string& argument, const ClassicReading& classic) {
    const std::string upper = Upper(argument);
    for (const std::string_view option : classic.options) {
        // back() needs a non-empty option, so the list must hold no empty string.
        const bool takesValue = option.back() == ':';
        if (takesValue ? upper.starts_with(option) : upper == option) return true;
    }
    return false;
}

}  // namespace

CommandLineStyle ChooseCommandLine(const std::vector<std::string>& arguments, const ClassicReading& classic,
                                   FileSystem& files) {
    if (arguments.empty()) return CommandLineStyle::Classic;
    for (const std::string& argument : arguments) {
        if (argument.starts_with('-')) return CommandLineStyle::Unix;
    }
    for (const std::string& argument : arguments) {
        if (IsClassicOption(argument, classic)) return CommandLineStyle::Classic;
    }
    const std::string& first = arguments.front();
    if (files.IsFileAsGiven(first) && !files.SameFileAsGiven(first, classic.firstFile)) return CommandLineStyle::Unix;
    return CommandLineStyle::Classic;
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

// The streambuf base is constructed before the ostream base, so the pointer passed on refers to a
// live buffer.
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
    // With progress shown, three stars and a line feed display 100, 200 and 300 lines, then the
    // line feed erases the counter and is dropped. stars_ is not reset, so the next star shows
    // 400.
    const bool endsStars = afterStars_ && ch == '\n';
    afterStars_ = false;
    Finish();
    if (passText_ && !endsStars) {
        target_.put(static_cast<char>(ch));
        if (ch == '\n') target_.flush();
    }
    // Returning eof marks this stream bad once the target has failed, so the writing code can
    // notice.
    if (!target_) return std::char_traits<char>::eof();
    return ch;
}

}  // namespace vexa

#include "disasm/command_line.h"

#include <algorithm>

#include "disasm/fatal_error.h"

namespace vexa::disasm {

namespace {

constexpr int kNameCapacity = 60;
constexpr int kLineCapacity = 255;
constexpr char kCarriageReturn = '\r';

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Characters of a code file name besides letters and digits.
bool IsNameCharacter(char ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view("#$-:@\\_").find(ch) != std::string_view::npos;
}

// The output base name: the word written directly before the option that
// starts at `slash`, stepping back over two-character options written
// directly before it (as in OUT/D/L).
BoundedText WordBeforeOption(const BoundedText& commandLine, int slash) {
    int position = slash;
    while (commandLine.At(position) == '/' && position > 2) {
        const int at = position;
        position -= 1;
        if (commandLine.At(at - 2) == '/') position -= 1;
    }
    int count = 0;
    while (position >= 1 && !IsBlank(commandLine.At(position))) {
        --position;
        ++count;
    }
    return BoundedText(kNameCapacity, commandLine.View().substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count)));
}

// The entries after "/C:", separated by commas, up to the first character
// that is neither printable nor a comma; an eleventh and later one replaces
// the tenth.
void ReadCommandEntries(const BoundedText& commandLine, CommandEntries& entries) {
    for (BoundedText& entry : entries.entry) entry.Clear();
    const int option = commandLine.Find("/C:");
    if (option == 0) return;
    entries.nextEntry = 1;
    const int length = commandLine.Length();
    int number = 1;
    BoundedText current(CommandEntries::kEntryCapacity);
    for (int position = option + 3; position <= length; ++position) {
        const char ch = commandLine.At(position);
        if (ch == ',') {
            entries.entry[static_cast<std::size_t>(number - 1)] = current.View();
            number = std::min(number + 1, CommandEntries::kCount);
            current.Clear();
        } else if (ch >= '!' && ch <= '~') {
            current += ch;
        } else {
            entries.entry[static_cast<std::size_t>(number - 1)] = current.View();
            return;
        }
    }
}

// The file named after an option such as "/F:", with `extension` unless the
// name brings its own; empty when the option is not given.
std::string NameAfterOption(const BoundedText& line, std::string_view option, std::string_view extension) {
    const int at = line.Find(option);
    if (at == 0) return {};
    const int nameStart = at + static_cast<int>(option.size());
    int end = nameStart;
    while (IsNameCharacter(line.At(end))) ++end;
    int extensionEnd = end;
    if (line.At(end) == '.') {
        ++extensionEnd;
        while (IsNameCharacter(line.At(extensionEnd))) ++extensionEnd;
    }
    std::string name(line.View().substr(static_cast<std::size_t>(nameStart - 1), static_cast<std::size_t>(extensionEnd - nameStart)));
    if (extensionEnd == end || extensionEnd == end + 1) {
        if (extensionEnd == end + 1) name.pop_back();
        name += extension;
    }
    return name;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    BoundedText joined(kLineCapacity);
    for (const std::string& argument : arguments) {
        joined += argument;
        joined += ' ';
    }
    joined.ToUpper();
    // A blank in front and a carriage return at the end, so that every word
    // and option has a delimiter on both sides.
    BoundedText line(kLineCapacity, " ");
    line += joined.View();
    line += kCarriageReturn;
    if (line.Length() <= 2) StopRun(FatalCode::CommandLineEmpty);

    CommandLine parsed;
    int position = 1;
    while (IsBlank(line.At(position))) ++position;
    const int nameStart = position;
    while (IsNameCharacter(line.At(position))) ++position;
    parsed.codeFile = line.View().substr(static_cast<std::size_t>(nameStart - 1), static_cast<std::size_t>(position - nameStart));
    parsed.hexInput = line.Find("/H") != 0;
    parsed.codeFile += parsed.hexInput ? ".HEX" : ".BIN";
    parsed.deepAnalysis = line.Find("/A") != 0;
    parsed.why = line.Find("/E") != 0;
    parsed.controlFile = NameAfterOption(line, "/F:", ".CTL");
    parsed.pageFile = NameAfterOption(line, "/P:", ".HTM");
    parsed.crossReferences = line.Find("/R") != 0;
    parsed.writeControl = NameAfterOption(line, "/W:", ".CTL");
    parsed.undocumented = line.Find("/U") != 0;

    const int listingOption = line.Find("/L");
    const int otherOption = line.Find("/O");
    if (listingOption != 0 || otherOption != 0) {
        parsed.listing = listingOption != 0;
        const BoundedText word = WordBeforeOption(line, parsed.listing ? listingOption : otherOption);
        parsed.outputFile = word.View();
        if (word.At(word.Length()) != ':') parsed.outputFile += parsed.listing ? ".LST" : ".ASM";
    } else {
        parsed.outputFile = parsed.codeFile.View();
        parsed.outputFile.Truncate(std::max(parsed.outputFile.Length() - 3, 0));
        parsed.outputFile += "ASM";
    }
    parsed.showEntries = line.Find("/D") != 0;
    ReadCommandEntries(line, parsed.entries);
    return parsed;
}

}  // namespace vexa::disasm

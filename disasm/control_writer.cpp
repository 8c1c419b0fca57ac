/*
 * Turns a finished plan and the run's directives into the text of a control file, appended line by
 * line to one buffer. Places outside the loaded areas come first, then the INLINE directives, the
 * entry points and the loaded areas. Names, comments and numbers are gathered and sorted
 * beforehand, so that one pass over the areas can put them under the area they fall in. That pass
 * moves its cursors only forward and therefore needs areas and reasons in ascending order of
 * address.
 */
#include "disasm/control_writer.h"

#include <algorithm>
#include <vector>

#include "disasm/number_text.h"

namespace vexa::disasm {

namespace {

// `end` is one past the last byte, while the file names the last byte itself: first 0x100 and end
// 0x200 are written as 100 to 1FF. An empty range at 0 would wrap around, so `end` must be above
// `first`.
std::string RangeText(std::uint32_t first, std::uint32_t end) { return VexaHex(first) + "-" + VexaHex(end - 1); }

// The result brings its own leading space, so it can follow a range directly; without a terminator
// it is empty and the TEXT line ends after the range.
std::string TerminatorText(TextEnd textEnd) {
    switch (textEnd.kind) {
        case TextEnd::Kind::Byte: return " UNTIL " + VexaHex(textEnd.byte);
        case TextEnd::Kind::Bit7: return " UNTIL BIT7";
        case TextEnd::Kind::None: break;
    }
    return {};
}

std::string InlineText(const Directive& directive) {
    std::string line = "INLINE " + VexaHex(directive.address) + " ";
    switch (directive.inlineEnd) {
        // The count is written in decimal; std::to_string widens the byte to an int, so 3 becomes
        // "3" and not a character.
        case InlineEnd::Count: return line + std::to_string(directive.inlineValue);
        case InlineEnd::UntilByte: return line + "UNTIL " + VexaHex(directive.inlineValue);
        case InlineEnd::UntilBit7: return line + "UNTIL BIT7";
    }
    return line;
}

std::string AreaText(const Area& area) {
    const std::string range = RangeText(area.start, area.end);
    // Tested before the form, which tells only how data is written and has no say for
    // instructions.
    if (area.isProgram) return "PROGRAM " + range;
    switch (area.form) {
        case DataForm::Bytes: return "DATA " + range;
        case DataForm::Text: return "TEXT " + range + TerminatorText(area.textEnd);
        case DataForm::Words: return "WORDS " + range;
        case DataForm::Pointers: return "POINTERS " + range;
    }
    return {};
}

// A line of the file about one address, kept in the order of the file's
// lines for one address.
struct PlaceLine {
    std::uint32_t address;
    std::string text;
};

class Writer {
public:
    // Keeps a reference and a span, not copies: plan and directives must outlive the writer.
    Writer(const ImagePlan& plan, std::span<const Directive> directives) : plan_(plan), directives_(directives) {}

    std::string Text(std::string_view imageName);

private:
    // An address in an area that is not loaded counts as outside, like one that no area covers.
    // This test splits the names between the two sections, so that each is written once.
    bool InImage(std::uint32_t address) const {
        return std::any_of(plan_.areas.begin(), plan_.areas.end(), [&](const Area& area) {
            return area.loaded && address >= area.start && address < area.end;
        });
    }
    void Line(std::string_view line) {
        text_ += line;
        text_ += '\n';
    }
    void Heading(std::string_view heading) {
        text_ += '\n';
        Line(heading);
    }
    std::vector<PlaceLine> PlaceLines() const;

    const ImagePlan& plan_;
    std::span<const Directive> directives_;
    std::string text_;
};

// The names, comments and numbers of places in the image, by address.
std::vector<PlaceLine> Writer::PlaceLines() const {
    std::vector<PlaceLine> lines;
    for (const UserName& named : plan_.names) {
        if (InImage(named.address)) lines.push_back({named.address, "NAME " + VexaHex(named.address) + " " + named.name});
    }
    // The comments of the run's own (line 0) say why; the areas' lines say that.
    for (const UserComment& comment : plan_.comments) {
        if (comment.line != 0) lines.push_back({comment.address, "COMMENT " + VexaHex(comment.address) + " " + comment.text});
    }
    for (const UserNumber& number : plan_.numbers) lines.push_back({number.address, "NUMBER " + VexaHex(number.address)});
    // Stable, so that lines for one address keep the order in which they were gathered: NAME, then
    // COMMENT, then NUMBER.
    std::stable_sort(lines.begin(), lines.end(), [](const PlaceLine& a, const PlaceLine& b) { return a.address < b.address; });
    return lines;
}

// Meant to be called once per writer, since the buffer is never cleared.
std::string Writer::Text(std::string_view imageName) {
    Line("; What the analysis of " + std::string(imageName) + " decided, with the names and comments given to it.");
    Line("; Given as the control file of the same run, it gives the same output: correct");
    Line("; it (names, areas, entry points) and run again.");

    std::vector<std::string> outside;
    for (const UserName& named : plan_.portNames) outside.push_back("PORT " + VexaHex(named.address) + " " + named.name);
    for (const UserName& named : plan_.names) {
        if (!InImage(named.address)) outside.push_back("NAME " + VexaHex(named.address) + " " + named.name);
    }
    if (!outside.empty()) {
        Heading("; Ports, and places outside the image");
        for (const std::string& line : outside) Line(line);
    }
    bool inlineHeading = false;
    for (const Directive& directive : directives_) {
        // INLINE is the one kind copied from the directives; everything else is written from the
        // plan.
        if (directive.kind != DirectiveKind::Inline) continue;
        if (!inlineHeading) Heading("; Routines whose calls are followed by inline bytes");
        inlineHeading = true;
        Line(InlineText(directive));
    }
    if (!plan_.entryLabels.empty()) {
        Heading("; Entry points");
        // Entry points are written without a name, because the names of the plan have their own
        // NAME lines.
        for (const std::uint16_t entry : plan_.entryLabels) Line("CODE " + VexaHex(entry));
    }

    Heading("; The image, area by area");
    const std::vector<PlaceLine> places = PlaceLines();
    auto place = places.begin();
    auto reason = plan_.reasons.begin();
    for (const Area& area : plan_.areas) {
        if (!area.loaded) continue;
        std::string line = AreaText(area);
        while (reason != plan_.reasons.end() && reason->address < area.start) ++reason;
        // Reasons before the area have been skipped by now, so the cursor stands at this start or
        // beyond it. Only an exact match is written, behind a ";" that makes it a comment when the
        // file is read back.
        if (area.isProgram && reason != plan_.reasons.end() && reason->address == area.start) {
            line += " ; " + reason->text;
        }
        Line(line);
        // The cursor carries on from the previous area. With areas 0x100 to 0x1FF and 0x200 to
        // 0x2FF, a name at 0x180 follows the first line and one at 0x200 waits for the second.
        for (; place != places.end() && place->address < area.end; ++place) Line(place->text);
    }
    return text_;
}

}  // namespace

std::string ControlFileText(const ImagePlan& plan, std::span<const Directive> directives, std::string_view imageName) {
    return Writer(plan, directives).Text(imageName);
}

}  // namespace vexa::disasm

// The control file: numbers in every form, the directives read from text,
// errors with their line numbers, and the checks against the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "disasm/control_file.h"
#include "disasm/number_text.h"

namespace vexa::disasm {

// Checks the control file from its text to the ranges it yields. The tests feed texts to
// ParseControlFile, which returns directives and errors side by side, and pass the directives on
// to CheckControlFile with a list of image spans. AreaRanges comes last and takes directives that
// have passed that check. Make and SameDirective build and compare expected directives, while
// Check joins parsing and checking for the tests of the image rules. The printer stands outside
// the unnamed namespace so that GoogleTest finds it by argument-dependent lookup and shows a
// failed comparison as readable text.
void PrintTo(const ControlError& error, std::ostream* out) { *out << error.Text(); }

namespace {

TEST(NumberFromText, ReadsEveryFormAndNothingElse) {
    // The digits before the quote mark give the base, so 8'37 is 3 * 8 + 7 = 31. Without a mark
    // the text is decimal, which is why 1F alone is refused, and two marks at once, as in 0x1FH,
    // are refused too. 4294967296 is one more than 32 bits hold and must not wrap to 0.
    const struct {
        const char* text;
        // An empty optional means that the text must be refused, which keeps a refusal apart from
        // the valid value 0.
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"16'1F", 31},   {"16'1f", 31},  {"1FH", 31},       {"1fh", 31},     {"0FFFFH", 0xFFFF}, {"0x1F", 31},
        {"0X1f", 31},    {"$1F", 31},    {"31", 31},        {"0", 0},        {"10'31", 31},      {"8'37", 31},
        {"2'11111", 31}, {"16'10000", 0x10000},             {"4294967295", UINT32_MAX},
        {"", {}},        {"1F", {}},     {"0x", {}},        {"$", {}},       {"16'", {}},        {"H", {}},
        {"12G", {}},     {"-1", {}},     {" 1", {}},        {"1 ", {}},      {"16'1G", {}},      {"8'8", {}},
        {"2'12", {}},    {"4294967296", {}},                {"0x1FH", {}},   {"$-1", {}},
    };
    // The quotes in the message make a leading or trailing blank visible when one of those cases
    // fails.
    for (const auto& c : cases) EXPECT_EQ(NumberFromText(c.text), c.value) << "'" << c.text << "'";
}

TEST(VexaHex, WritesUpperCaseDigitsWithoutLeadingZeros) {
    EXPECT_EQ(VexaHex(0), "16'0");
    EXPECT_EQ(VexaHex(0x1F), "16'1F");
    // Five digits show that the value is not cut to 16 bits. Messages need this for numbers just
    // past the address space.
    EXPECT_EQ(VexaHex(0x10000), "16'10000");
}

// Leaves inlineEnd and inlineValue at their defaults, so an expected INLINE directive built here
// says nothing about how its bytes end.
Directive Make(DirectiveKind kind, int line, std::uint16_t address, std::optional<std::uint16_t> last = {},
               std::string text = {}, TextEnd textEnd = {}) {
    Directive directive;
    directive.kind = kind;
    directive.line = line;
    directive.address = address;
    directive.last = last;
    directive.text = std::move(text);
    directive.textEnd = textEnd;
    return directive;
}

// Compares neither inlineEnd nor inlineValue. Two INLINE directives that differ just there count
// as the same, so a test that cares has to compare those fields itself.
bool SameDirective(const Directive& a, const Directive& b) {
    return a.kind == b.kind && a.line == b.line && a.address == b.address && a.last == b.last && a.text == b.text &&
           a.textEnd == b.textEnd;
}

TEST(ParseControlFile, ReadsEveryDirective) {
    // Mixes CR LF, bare LF and a last line without an end, and writes the keywords in upper, lower
    // and mixed case. A semicolon ends the CODE line, but inside the text of COMMENT it is kept,
    // as are the doubled blanks.
    const std::string text =
        "\xEF\xBB\xBF; entry points and tables of a ROM, saved with a byte-order mark\r\n"
        "CODE 0 START\r\n"
        "code $38 ; the interrupt\r\n"
        "\r\n"
        "  Data 100H-1FFH\r\n"
        "TEXT\t16'200 - 16'20F until 24h\r\n"
        "WORDS 0x210-0x21F\n"
        "POINTERS 544\n"
        "NAME 16'38 Interrupt_1?\n"
        "COMMENT 0 cold start:  all  registers ; unknown\n"
        "INLINE 28H UNTIL 0\n"
        "inline 10h 1\n"
        "INLINE 0E4C0H until bit7\n"
        "comment 38h x\n"
        "Number 3\n"
        "port 0FEH ULA";  // no line end at the end of the file
    const ControlFile file = ParseControlFile(text, "ROM.CTL");
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(file.errors.empty()) << file.errors.front().Text();
    const std::vector<Directive> expected = {
        Make(DirectiveKind::Code, 2, 0, {}, "START"),
        Make(DirectiveKind::Code, 3, 0x38),
        Make(DirectiveKind::Data, 5, 0x100, 0x1FF),
        Make(DirectiveKind::Text, 6, 0x200, 0x20F, {}, {TextEnd::Kind::Byte, 0x24}),
        Make(DirectiveKind::Words, 7, 0x210, 0x21F),
        Make(DirectiveKind::Pointers, 8, 0x220),
        Make(DirectiveKind::Name, 9, 0x38, {}, "Interrupt_1?"),
        Make(DirectiveKind::Comment, 10, 0, {}, "cold start:  all  registers ; unknown"),
        Make(DirectiveKind::Inline, 11, 0x28),
        Make(DirectiveKind::Inline, 12, 0x10),
        Make(DirectiveKind::Inline, 13, 0xE4C0),
        Make(DirectiveKind::Comment, 14, 0x38, {}, "x"),
        Make(DirectiveKind::Number, 15, 3),
        Make(DirectiveKind::Port, 16, 0xFE, {}, "ULA"),
    };
    // Has to stop the test on a mismatch, because the loop and the checks after it index
    // file.directives by position.
    ASSERT_EQ(file.directives.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(SameDirective(file.directives[i], expected[i])) << "directive " << i;
    }
    // Reads the two fields that SameDirective skips. Positions 8, 9 and 10 are the three INLINE
    // lines, so a directive added before them shifts these indexes.
    const auto inlineOf = [&](std::size_t i) { return std::pair(file.directives[i].inlineEnd, file.directives[i].inlineValue); };
    EXPECT_EQ(inlineOf(8), std::pair(InlineEnd::UntilByte, std::uint8_t{0}));
    EXPECT_EQ(inlineOf(9), std::pair(InlineEnd::Count, std::uint8_t{1}));
    // UNTIL BIT7 names no byte, so only the kind of end is compared.
    EXPECT_EQ(inlineOf(10).first, InlineEnd::UntilBit7);
}

TEST(ParseControlFile, ReportsEveryLineThatCannotBeRead) {
    // Messages write the keyword in capitals even for "data", and repeat a single bad number as
    // the user typed it, but a reversed range is shown in the 16' form. CODE takes one address and
    // no range, so 100-200 is reported there as a bad number.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"ENTRY 100", "unknown directive 'ENTRY'"},
        {"CODE", "CODE needs an address"},
        {"data ; no address", "DATA needs an address"},
        {"CODE 1F", "'1F' is not a number"},
        {"CODE 10000H", "10000H lies above 16'FFFF"},
        {"CODE 100 START EXTRA", "unexpected 'EXTRA'"},
        {"CODE 100-200", "'100-200' is not a number"},
        {"DATA 100 200", "unexpected '200'"},
        {"DATA -200", "DATA needs an address"},
        {"DATA 100-", "the range has no last address"},
        {"TEXT 100-200 300", "unexpected '300'"},
        {"WORDS 200H-100H", "the range ends before it begins: 16'200-16'100"},
        {"POINTERS 100-$1FFFF", "$1FFFF lies above 16'FFFF"},
        {"NAME 100", "NAME needs a name"},
        {"NAME 100 ONE TWO", "unexpected 'TWO'"},
        {"COMMENT 100", "COMMENT needs a text"},
        {"COMMENT x text", "'x' is not a number"},
        {"INLINE 10H", "INLINE needs a count, or UNTIL and a byte"},
        {"INLINE 10H UNTIL", "UNTIL needs a byte, or BIT7"},
        {"INLINE 10H 256", "256 does not fit in a byte"},
        {"INLINE 10H UNTIL 0 1", "unexpected '1'"},
        {"INLINE 10H TWO", "'TWO' is not a number"},
        {"NUMBER", "NUMBER needs an address"},
        {"NUMBER 3 BC", "unexpected 'BC'"},
        {"TEXT 100 UNTIL", "UNTIL needs a byte, or BIT7"},
        {"TEXT 100-1FF UNTIL 256", "256 does not fit in a byte"},
        {"TEXT 100 UNTIL 0 1", "unexpected '1'"},
        {"TEXT 100 UNTIL ZERO", "'ZERO' is not a number"},
        {"TEXT UNTIL 0", "TEXT needs an address"},
        {"PORT 0FEH", "PORT needs a name"},
        {"PORT 100H ULA", "port 100H does not fit in a byte"},
    };
    // The valid first line shows that later errors do not discard what was read. It also moves the
    // case at index i to line i + 2.
    std::string text = "CODE 0\n";
    for (const auto& c : cases) text += std::string(c.line) + "\n";
    const ControlFile file = ParseControlFile(text, "PROG.CTL");
    // The lines that can be read are kept, to be checked against the image.
    ASSERT_EQ(file.directives.size(), 1u);
    EXPECT_TRUE(SameDirective(file.directives[0], Make(DirectiveKind::Code, 1, 0)));
    // Demands exactly one error for each bad line, and keeps the indexing below within the list.
    ASSERT_EQ(file.errors.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The parentheses around the expected error keep the preprocessor from splitting its
        // braces at the commas into further macro arguments.
        EXPECT_EQ(file.errors[i], (ControlError{"PROG.CTL", static_cast<int>(i) + 2, cases[i].message}))
            << cases[i].line;
    }
    EXPECT_EQ(file.errors[0].Text(), "PROG.CTL line 2: unknown directive 'ENTRY'");
}

// Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
// function with a result cannot do. After a parse error the check still runs on the directives
// that were read.
std::vector<ControlError> Check(const std::string& text, std::vector<ImageSpan> image) {
    const ControlFile file = ParseControlFile(text, "ROM.CTL");
    EXPECT_TRUE(file.errors.empty()) << text;
    return CheckControlFile(file.directives, image, "ROM.CTL");
}

struct CheckCase {
    const char* text;
    std::vector<ImageSpan> image;
    // The error of the last line, or nothing when all lines are accepted.
    const char* message;
};

TEST(CheckControlFile, RefusesWhatDoesNotFitTheImage) {
    // The end of a span is exclusive: with 0x2000 as the end, 1FFFH is the last address accepted
    // and 2000H is refused.
    const std::vector<ImageSpan> rom = {{0, 0x2000}};
    // The gap runs from 0x200 to 0x2FF. The range 1F0H-310H has both ends inside the image and
    // must still be refused because it crosses the gap.
    const std::vector<ImageSpan> withGap = {{0x100, 0x200}, {0x300, 0x400}};
    // An open range takes its end from what follows: TEXT 180H reaches 16'1FFF, the end of the
    // image, and so meets no later start, while WORDS 100H before CODE 101H has one byte and no
    // room for a word. Ports and addresses are numbered apart, so NAME 0FEH and PORT 0FEH may
    // stand together, but their names share one set that ignores case.
    const CheckCase cases[] = {
        {"CODE 0\nDATA 1000-1FFFH\nCOMMENT 1FFFH x\nNAME 0 START", rom, nullptr},
        {"INLINE 8000H 2\nINLINE 8 2", rom, nullptr},
        {"INLINE 8000H 2\nINLINE 8000H UNTIL 0", rom, "INLINE for 16'8000 is given already in line 1"},
        {"CODE 2000H", rom, "address 16'2000 lies outside the image"},
        // A name may stand for a place outside the image, or in a gap of it.
        {"NAME 0FFH START\nNAME 5C3DH ERR_SP\nNAME 250H IN_GAP", withGap, nullptr},
        {"NAME 0FEH ULA_BYTE\nPORT 0FEH ULA\nPORT 0FFH ULA_SOUND", rom, nullptr},
        {"PORT 0FEH ULA\nPORT 0FEH BORDER", rom, "port 16'FE is named 'ULA' already in line 1"},
        {"NAME 5C3DH ULA\nPORT 0FEH ula", rom, "the name 'ula' is given already in line 1"},
        {"NAME 5C3DH V_5C3D", rom, "'V_5C3D' has the form of a generated label"},
        {"PORT 0FEH P_FE", rom, "'P_FE' has the form of a generated label"},
        {"PORT 0FEH SP", rom, "'SP' is not a VEXA name"},
        {"COMMENT 250H x", withGap, "address 16'250 lies outside the image"},
        {"DATA 1000H-2000H", rom, "the range 16'1000-16'2000 leaves the image"},
        {"TEXT 1F0H-310H", withGap, "the range 16'1F0-16'310 leaves the image"},
        {"WORDS 100H-102H", rom, "the range 16'100-16'102 of WORDS holds an odd number of bytes"},
        {"POINTERS 101H-102H\nPOINTERS 103H-105H", rom,
         "the range 16'103-16'105 of POINTERS holds an odd number of bytes"},
        {"DATA 100H-1FFH\nTEXT 1FFH-20FH", rom, "the range 16'1FF-16'20F overlaps the DATA range of line 1"},
        {"TEXT 1FFH-20FH\nDATA 100H-1FFH", rom, "the range 16'100-16'1FF overlaps the TEXT range of line 1"},
        {"DATA 100H-1FFH\nTEXT 180H", rom, "the range 16'180-16'1FFF overlaps the DATA range of line 1"},
        {"DATA 100H\nTEXT 100H-10FH", rom, "the range 16'100-16'10F overlaps the DATA range of line 1"},
        {"DATA 100H-1FFH\nCODE 1FFH", rom, "the entry point 16'1FF lies in the DATA range of line 1"},
        {"CODE 101H\nWORDS 100H", rom, "no room for a word at 16'100"},
        {"NAME 0 1START", rom, "'1START' is not a VEXA name"},
        {"NAME 0 HL", rom, "'HL' is not a VEXA name"},
        {"CODE 0 pe", rom, "'pe' is not a VEXA name"},
        {"NAME 0 MORE_THAN_THIRTY_TWO_CHARACTERS_X", rom, "'MORE_THAN_THIRTY_TWO_CHARACTERS_X' is not a VEXA name"},
        {"NAME 0 a_1f", rom, "'a_1f' has the form of a generated label"},
        {"CODE 0 START\nNAME 10H start", rom, "the name 'start' is given already in line 1"},
        {"CODE 0 START\nNAME 0 BEGIN", rom, "16'0 is named 'START' already in line 1"},
    };
    for (const CheckCase& c : cases) {
        const std::vector<ControlError> errors = Check(c.text, c.image);
        if (c.message == nullptr) {
            EXPECT_TRUE(errors.empty()) << c.text << ": " << errors.front().Text();
            continue;
        }
        const std::string_view text = c.text;
        // The last line of a case has no line end, so its number is the count of newlines plus
        // one: two lines hold one newline and give 2.
        const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        // One fault must give one error. A second complaint about the same line fails the case
        // even if the first is right.
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors.front(), (ControlError{"ROM.CTL", lastLine, c.message})) << c.text;
    }
}

TEST(CheckControlFile, ReportsAllErrorsInLineOrder) {
    // Line 5 lies inside line 1 too, not only beside line 4.
    const std::vector<ControlError> errors = Check(
        "DATA 100H-1FFH\nCODE 150H\nCODE 9000H\nDATA 120H-12FH\nWORDS 180H-18FH\nNAME 0 V_FF", {{0, 0x1000}});
    // The faults come from different rules (entry points, image bounds, overlaps, names), yet the
    // list must follow the line numbers and not the order in which the rules are applied.
    const std::vector<ControlError> expected = {
        {"ROM.CTL", 2, "the entry point 16'150 lies in the DATA range of line 1"},
        {"ROM.CTL", 3, "address 16'9000 lies outside the image"},
        {"ROM.CTL", 4, "the range 16'120-16'12F overlaps the DATA range of line 1"},
        {"ROM.CTL", 5, "the range 16'180-16'18F overlaps the DATA range of line 1"},
        {"ROM.CTL", 6, "'V_FF' has the form of a generated label"},
    };
    EXPECT_EQ(errors, expected);
}

TEST(AreaRanges, OpenRangesEndAtTheNextStartOrTheEndOfTheirSpan) {
    // CODE 130H yields no area of its own but still ends the open TEXT range before it, so six
    // directives give five areas.
    const ControlFile file = ParseControlFile(
        "TEXT 120H\nCODE 130H\nWORDS 140H\nDATA 145H-14FH\nPOINTERS 150H\nDATA 310H\n", "ROM.CTL");
    const std::vector<ImageSpan> image = {{0x100, 0x155}, {0x300, 0x320}};
    ASSERT_TRUE(CheckControlFile(file.directives, image, "ROM.CTL").empty());
    const std::vector<AreaRange> areas = AreaRanges(file.directives, image);
    // The end is exclusive, so the written range 145H-14FH ends at 0x150. WORDS has the five bytes
    // from 0x140 up to 0x145 and gives up the odd one, ending at 0x144; POINTERS is cut from 0x155
    // to 0x154 in the same way.
    const std::vector<std::tuple<DirectiveKind, int, std::uint32_t, std::uint32_t>> expected = {
        {DirectiveKind::Text, 1, 0x120, 0x130},      // up to the entry point
        {DirectiveKind::Words, 3, 0x140, 0x144},     // whole words only
        {DirectiveKind::Data, 4, 0x145, 0x150},      // as written
        {DirectiveKind::Pointers, 5, 0x150, 0x154},  // the end of the span, whole words
        {DirectiveKind::Data, 6, 0x310, 0x320},      // the end of the second span
    };
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        // std::tie makes a tuple of references, so all four fields are compared at once without
        // copying the area.
        EXPECT_EQ(std::tie(areas[i].kind, areas[i].line, areas[i].first, areas[i].end), expected[i]) << i;
    }
}

TEST(LabelNames, VexaNamesAndGeneratedForms) {
    // The longest name here has 26 letters and 6 digits, exactly the 32 characters allowed; the
    // list of refused names holds the same one with a 33rd.
    for (const char* name : {"START", "x", "Loop_2?", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "AF2", "MOVE", "A_", "A_G",
                             "A_12345", "X_1F"}) {
        EXPECT_TRUE(IsVexaName(name)) << name;
    }
    // Reserved words are refused in any case, as ix and Ne show, whereas AF2 and MOVE above are
    // accepted as names.
    for (const char* name : {"", "_START", "?X", "1A", "A-B", "A.B", "APC", "ix", "BL", "S", "Ne",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"}) {
        EXPECT_FALSE(IsVexaName(name)) << name;
    }
    // The form is one of certain letters, an underscore and one to four hexadecimal digits, in
    // either case.
    for (const char* name : {"A_1F", "t_100", "V_FFFF", "I_3", "O_F0", "P_FE", "B_5", "A_0"}) {
        EXPECT_TRUE(IsGeneratedLabelForm(name)) << name;
    }
    // A_, A_G, A_12345 and X_1F are valid names in the list further up, so a user may choose them:
    // they lack digits, have a wrong or a fifth digit, or begin with another letter.
    for (const char* name : {"A_", "A_G", "A_12345", "X_1F", "A1F", "START"}) {
        EXPECT_FALSE(IsGeneratedLabelForm(name)) << name;
    }
}

}  // namespace
}  // namespace vexa::disasm

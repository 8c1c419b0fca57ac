// The cross-references: the comment that lists a label's uses, the lines
// that get one, and whole runs in which every listed address is a line that
// names the label, every line that names it is listed, and the output is the
// output without them plus comments.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "decode_line.h"
#include "disasm/cross_references.h"
#include "disasm/unix_command_line.h"
#include "rom_image.h"
#include "tests/support/label_check.h"
#include "workloads.h"

namespace vexa::disasm::testing {
namespace {

// Tests cross-references in widening steps: the wording of a single comment, the collecting of
// uses and the placing of comments in a short text, then whole runs of the disassembler. The runs
// are made with and without cross-references, and both outputs must agree once the comments are
// stripped. Listings are also read back: names are gathered from the operands at each address and
// held against what the comments claim. UsesOf fills the list of a kind directly, without the
// sorting and removal of duplicates that Add does, so addresses appear in the order given.
LabelUses UsesOf(std::initializer_list<std::pair<UseKind, std::vector<std::uint16_t>>> uses) {
    LabelUses made;
    for (const auto& [kind, addresses] : uses) made.from[static_cast<std::size_t>(kind)] = addresses;
    return made;
}

TEST(CrossReferences, TheCommentListsUsesByKindAndCountsWhatDoesNotFit) {
    const struct {
        LabelUses uses;
        // The greatest length of the comment in characters, counted from its semicolon.
        std::size_t room;
        // With room 50, three addresses take 39 characters and the count of the rest 10, together
        // 49; a fourth address would make 58. With room 42, three uses fit whole in 39, but of
        // four uses only two are shown, since three with a count would need 49.
        std::string comment;
    } cases[] = {
        {UsesOf({{UseKind::Call, {0x123, 0x456}}, {UseKind::Jump, {0x789}}, {UseKind::Read, {0xA00}}}), 80,
         "; called from 16'0123, 16'0456; jumped to from 16'0789; read at 16'0A00"},
        // The kinds come in one order whatever the order of the calls.
        {UsesOf({{UseKind::Number, {0x10}}, {UseKind::Write, {0xFFFF}}}), 80, "; written at 16'FFFF; used at 16'0010"},
        {UsesOf({{UseKind::Call, {1, 2, 3, 4, 5, 6, 7, 8}}}), 50, "; called from 16'0001, 16'0002, 16'0003 (+5 more)"},
        // The last address fits without the count it would need otherwise.
        {UsesOf({{UseKind::Call, {1, 2, 3}}}), 42, "; called from 16'0001, 16'0002, 16'0003"},
        {UsesOf({{UseKind::Call, {1, 2, 3, 4}}}), 42, "; called from 16'0001, 16'0002 (+2 more)"},
        // However narrow the room, the first use shows.
        {UsesOf({{UseKind::AddressTaken, {0x100}}, {UseKind::TableEntry, {0x200}}}), 5, "; address taken at 16'0100 (+1 more)"},
    };
    for (const auto& c : cases) {
        const std::string comment = CrossReferenceComment(c.uses, c.room);
        EXPECT_EQ(comment, c.comment);
        // The case with room 5 is longer than its room on purpose, because the first use is shown
        // regardless, so the limit is not checked there.
        if (c.room > 10) {
            EXPECT_LE(comment.size(), c.room) << comment;
        }
    }
}

TEST(CrossReferences, AddKeepsEachLineOnceAndInOrder) {
    CrossReferences uses;
    // Five calls with two repeats, out of order, must leave three sorted addresses.
    for (const std::uint16_t from : {0x300, 0x100, 0x300, 0x200, 0x100}) uses.Add("A_10", UseKind::Jump, from);
    uses.Add("A_10", UseKind::Call, 0x50);
    const LabelUses* found = uses.Of("A_10");
    // Of returns null for a label without uses, so the test has to stop here before it follows the
    // pointer.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->from[static_cast<std::size_t>(UseKind::Jump)], (std::vector<std::uint16_t>{0x100, 0x200, 0x300}));
    // Count adds up all kinds: three jumps and one call.
    EXPECT_EQ(found->Count(), 4u);
    EXPECT_EQ(uses.Of("A_11"), nullptr);
}

TEST(CrossReferences, OnlyLinesThatDefineALabelGetAComment) {
    // An empty label means that the line defines none. Leading tabs are the empty columns of a
    // listing and do not hide a definition, while a label among the operands or inside a comment
    // does not count as one.
    const struct {
        std::string line;
        std::string label;
    } cases[] = {
        {"A_100:", "A_100"},
        {"\t\t\tT_134:", "T_134"},
        {"I_3\t=\t16'3", "I_3"},
        {"\t\t\tO_F0\t=\t-16'10", "O_F0"},
        {"V_8000:\t.BLK.16\t1", "V_8000"},
        {"START:", "START"},
        {"\tMOVE\t#I_9000,SP", ""},
        {"A000\tC30001\t\t\tJUMP\t16^A_100", ""},  // a listing line whose address begins with a letter
        {"; A_100: a comment", ""},
        {"\t.LOC\t16'8000", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DefinedLabel(c.line), c.label) << c.line;

    CrossReferences uses;
    uses.Add("A_100", UseKind::Jump, 0x115);
    uses.Add("I_3", UseKind::Number, 0x101);
    // A_100 is both defined and used here, and only its definition may get the comment. A_200 has
    // no uses and must stay as it is. The comment goes before the CR LF, not after it.
    const std::string text = "A_100:\r\n\tJUMP\tR8^A_100\r\nI_3\t=\t16'3\r\nA_200:\r\n";
    EXPECT_EQ(WithCrossReferences(text, uses, "\r\n"),
              "A_100:\t; jumped to from 16'0115\r\n\tJUMP\tR8^A_100\r\nI_3\t=\t16'3\t; used at 16'0101\r\nA_200:\r\n");
}

// ---- whole runs ----

constexpr std::string_view kPhrases[] = {"called from",      "jumped to from", "read at", "written at",
                                         "address taken at", "in a table at",  "used at"};

// Where a line's cross-reference comment begins (at its TAB), or npos.
std::size_t CommentAt(const std::string& line) {
    // A line may carry another comment first, so the search goes on past each tab and semicolon
    // until one is followed by a known phrase. The offset of 3 skips the tab, the semicolon and
    // the blank.
    for (std::size_t at = line.find("\t; "); at != std::string::npos; at = line.find("\t; ", at + 1)) {
        for (const std::string_view phrase : kPhrases) {
            if (line.compare(at + 3, phrase.size(), phrase) == 0) return at;
        }
    }
    return std::string::npos;
}

// For a line without such a comment CommentAt gives npos, and substr then keeps the whole line.
// Lines are joined again with a bare newline, so both sides of a comparison have to pass through
// here.
std::string WithoutCrossReferences(const std::string& output) {
    std::string text;
    for (const std::string& line : Lines(output)) text += line.substr(0, CommentAt(line)) + "\n";
    return text;
}

// The display width of a line, tabs every eight columns.
std::size_t Width(const std::string& line) {
    std::size_t column = 0;
    // A tab moves to the next multiple of eight, and at least one column: from column 3 to 8, from
    // column 8 to 16.
    for (const char ch : line) column = ch == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

// The cast is needed because std::isalnum is undefined for negative values, which a plain char can
// hold.
bool IsNameCharacter(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '?'; }

// The names in a text outside quotes; a name right after a quote mark is
// the digits of a number (16'A0).
std::set<std::string> NamesIn(const std::string& text) {
    std::set<std::string> names;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '"') quoted = !quoted;
        // A name begins at a letter that does not continue an earlier word, so the F in 1FH starts
        // none. In R8^A_100 the caret separates two names, R8 and A_100.
        const bool starts = !quoted && std::isalpha(static_cast<unsigned char>(text[at])) &&
                            (at == 0 || (!IsNameCharacter(text[at - 1]) && text[at - 1] != '\''));
        if (!starts) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && IsNameCharacter(text[end])) ++end;
        names.insert(text.substr(at, end - at));
        at = end;
    }
    return names;
}

// The operands of a statement ("<TAB>MNEMONIC<TAB>operands<TAB>; comment").
std::string OperandsOf(const std::string& statement) {
    // Starts at 1 to pass over the tab before the mnemonic; the next tab is the one before the
    // operands. A statement without operands has no such tab and gives an empty text.
    const std::size_t tab = statement.find('\t', 1);
    if (tab == std::string::npos) return {};
    const std::string operands = statement.substr(tab + 1);
    return operands.substr(0, operands.find('\t'));
}

struct ListedUse {
    // Holds the phrase exactly as kPhrases spells it, which the checks compare as text.
    std::string kind;
    int address;
};

// The uses a cross-reference comment lists, and the count of those it leaves out.
std::vector<ListedUse> ListedUses(std::string comment, std::size_t& more) {
    more = 0;
    // The count is cut off first so that the loop meets nothing but phrases and addresses.
    // std::stoul stops at the first character that is no digit, so "5 more)" gives 5.
    if (const std::size_t open = comment.rfind(" (+"); open != std::string::npos) {
        more = std::stoul(comment.substr(open + 3));
        comment.erase(open);
    }
    std::vector<ListedUse> uses;
    std::string kind;
    for (std::size_t at = 0; at < comment.size();) {
        // The same mark opens the comment and each further kind. After a comma the kind stays as
        // it was, so all addresses of a group get the phrase that began it.
        if (comment.compare(at, 2, "; ") == 0) {
            at += 2;
            for (const std::string_view phrase : kPhrases) {
                if (comment.compare(at, phrase.size(), phrase) == 0) kind = phrase;
            }
            at += kind.size() + 1;
        } else if (comment.compare(at, 2, ", ") == 0) {
            at += 2;
        }
        EXPECT_EQ(comment.compare(at, 3, "16'"), 0) << comment;
        // Addresses have four digits, so each takes seven characters with its 16' in front.
        uses.push_back({kind, std::stoi(comment.substr(at + 3, 4), nullptr, 16)});
        at += 7;
    }
    return uses;
}

// Checks every cross-reference of a listing against its lines: each listed
// address is a line that names the label in the way the kind says, and the
// addresses listed and counted are all the lines that name it.
void CheckListingReferences(const std::string& listing) {
    std::map<int, std::string> statements;  // by address: the fields after the listing's columns
    // A set of addresses, so a line that names a label twice counts once, just as Add keeps it
    // once.
    std::map<std::string, std::set<int>> namedAt;
    for (const std::string& line : Lines(listing)) {
        // A line with code or data begins with a four-digit address and a tab. The size test comes
        // first so that the characters looked at exist.
        if (line.size() > 5 && line[4] == '\t' && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            // Passes the bytes, then all but one of the tabs after them. For
            // "A000<TAB>C30001<TAB><TAB><TAB>JUMP<TAB>16^A_100" the statement begins at the last
            // tab before JUMP, the form that OperandsOf expects.
            std::size_t at = 5;
            while (at < line.size() && std::isxdigit(static_cast<unsigned char>(line[at]))) ++at;
            while (at + 1 < line.size() && line[at] == '\t' && line[at + 1] == '\t') ++at;
            const int address = std::stoi(line.substr(0, 4), nullptr, 16);
            statements[address] = line.substr(at);
            for (const std::string& name : NamesIn(OperandsOf(statements[address]))) namedAt[name].insert(address);
        }
    }
    int checked = 0;
    for (const std::string& line : Lines(listing)) {
        const std::size_t commentAt = CommentAt(line);
        if (commentAt == std::string::npos) continue;
        const std::string label(DefinedLabel(line.substr(0, commentAt)));
        ASSERT_FALSE(label.empty()) << line;
        // A comma shows that the line lists more than it has to, so it must keep to the width. A
        // line without one may run over, since the first use is shown however little room is left.
        EXPECT_TRUE(Width(line) <= kCrossReferenceLineWidth || line.find(',') == std::string::npos) << line;
        std::size_t more = 0;
        const std::vector<ListedUse> uses = ListedUses(line.substr(commentAt + 1), more);
        for (const ListedUse& use : uses) {
            // Must stop on a missing address, because the lookup with [] below would otherwise
            // insert an empty statement.
            ASSERT_TRUE(statements.contains(use.address)) << line << ": no line at " << use.address;
            const std::string& statement = statements[use.address];
            EXPECT_TRUE(namedAt[label].contains(use.address)) << line << ": " << statement;
            // The mnemonic also ends at a comma, so whatever follows the comma does not disturb
            // the comparisons below.
            const std::string mnemonic = statement.substr(1, statement.find_first_of("\t,", 1) - 1);
            if (use.kind == "called from") {
                EXPECT_TRUE(mnemonic == "CALL" || mnemonic == "RST") << statement;
            } else if (use.kind == "jumped to from") {
                EXPECT_TRUE(mnemonic == "JUMP" || mnemonic == "DJ") << statement;
            } else if (use.kind == "in a table at") {
                EXPECT_EQ(mnemonic, ".16") << statement;
            } else if (use.kind == "written at" || use.kind == "read at") {
                // The source stands first, the destination last.
                const std::string operands = OperandsOf(statement);
                const std::size_t comma = operands.rfind(',');
                const bool last = comma != std::string::npos && NamesIn(operands.substr(comma + 1)).contains(label);
                // One comparison serves both kinds: a write must name the label in the last
                // operand, and a read must not. A single operand has no comma and so counts as
                // read.
                EXPECT_EQ(last, use.kind == "written at") << statement;
            }
        }
        // Completes the check in the other direction: a line that names the label but is neither
        // listed nor counted makes the sums differ.
        EXPECT_EQ(uses.size() + more, namedAt[label].size()) << line;
        ++checked;
    }
    // Without this, a listing that holds no cross-references at all would pass.
    EXPECT_GT(checked, 0);
}

// Gives an empty text when the file cannot be read; Images then leaves the case out instead of
// failing.
std::string OpenseRom() {
    std::ifstream file(std::string(VEXA_ROM_DIR) + "/opense.rom", std::ios::binary);
    std::ostringstream image;
    image << file.rdbuf();
    return image.str();
}

struct Case {
    std::string what;
    std::string image;
    // An empty text means a run without a control file, for which /F is left off the command line
    // too.
    std::string control;
};

std::vector<Case> Images() {
    // The control file below is made from this same ROM, so the two have to stay together. The
    // added NAME line brings in a label that does not have the generated form.
    const bench::RomImage rom = bench::MakeRomImage(16384, 3);
    std::vector<Case> cases = {
        {"generated program", bench::CodeImage(2), ""},
        {"generated ROM with its control file", std::string(rom.bytes.begin(), rom.bytes.end()),
         bench::ControlFileFor(rom) + "NAME 0 COLD_START\n"},
    };
    const std::string opense = OpenseRom();
    if (!opense.empty()) cases.push_back({"the opense ROM", opense, ""});
    return cases;
}

TEST(CrossReferenceRuns, EveryModeOfTheClassicCommandLineAddsCommentsOnly) {
    const char* const modes[] = {"/C:Z,8,0,N,Y", "/C:Z,8,0,N,N", "/C:Z,8,0,N,Y /A", "/C:H,16,0,N,Y /A /E"};
    for (const Case& image : Images()) {
        for (const char* mode : modes) {
            for (const bool listing : {true, false}) {
                const std::string commandLine =
                    std::string("PROG ") + (listing ? "PROG/L " : "") + mode + (image.control.empty() ? "" : " /F:PROG");
                SCOPED_TRACE(image.what + ": " + commandLine);
                MemoryFileSystem files;
                files.AddFile("PROG.BIN", image.image);
                if (!image.control.empty()) files.AddFile("PROG.CTL", image.control);
                const RunResult plain = RunImage(commandLine, files);
                ASSERT_EQ(plain.status, 0) << plain.console;
                const RunResult annotated = RunImage(commandLine + " /R", files);
                ASSERT_EQ(annotated.status, 0) << annotated.console;
                EXPECT_EQ(annotated.console, plain.console);
                // Makes sure that /R had an effect; if it were ignored, the comparison of the
                // stripped outputs below would hold trivially.
                ASSERT_NE(annotated.output, plain.output);
                EXPECT_EQ(WithoutCrossReferences(annotated.output), WithoutCrossReferences(plain.output));
                const vexa::testing::LabelFindings labels = vexa::testing::CheckLabels(annotated.output);
                EXPECT_TRUE(labels.Empty()) << labels.Describe();
                // Only a listing carries the addresses that the check reads back, so plain source
                // is covered by the comparisons above alone.
                if (listing) CheckListingReferences(annotated.output);
            }
        }
    }
}

TEST(CrossReferenceRuns, TheUnixCommandLineTakesXrefAndRefusesItWithTheDebuggerMode) {
    MemoryFileSystem files;
    files.AddFile("prog.bin", bench::CodeImage(2));
    // Captures the files by reference, so what one run writes is there for the next call and for
    // the checks.
    const auto run = [&](const std::string& arguments) {
        return vexa::testing::RunProgramInMemory(RunDisassemblerProgram, vexa::testing::Arguments(arguments), "", files);
    };
    ASSERT_EQ(run("-a -l --crlf -o prog.lst prog.bin").status, 0);
    // A copy taken now, because the next run writes to the same name.
    const std::string plain = files.Contents("prog.lst");
    const auto annotated = run("-a -l --crlf --xref -o prog.lst prog.bin");
    ASSERT_EQ(annotated.status, 0) << annotated.err;
    const std::string listing = files.Contents("prog.lst");
    EXPECT_EQ(WithoutCrossReferences(listing), WithoutCrossReferences(plain));
    CheckListingReferences(listing);
    // The short form, with the line ends of the options' default.
    ASSERT_EQ(run("-a -r -o xref.asm prog.bin").status, 0);
    // This run leaves out --crlf, so no carriage return may appear, including on the lines that
    // got a comment.
    EXPECT_EQ(files.Contents("xref.asm").find('\r'), std::string::npos);
    EXPECT_NE(files.Contents("xref.asm").find("\t; called from 16'"), std::string::npos);

    const auto refused = run("-d -r prog.bin");
    EXPECT_EQ(refused.status, 1);
    // The message names the long form of the option although the short one was given.
    EXPECT_NE(refused.err.find("--xref: the debugger mode writes no labels"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace vexa::disasm::testing

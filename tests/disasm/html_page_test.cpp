// The page to browse: every link leads to a line of the page, the map has
// one mark per stretch of bytes that became the same thing (as the listing
// shows them), the user's text is escaped, nothing comes from elsewhere, and
// the page never replaces a file the run reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "decode_line.h"
#include "disasm/html_page.h"
#include "disasm/unix_command_line.h"
#include "workloads.h"

namespace vexa::disasm::testing {
namespace {

using vexa::testing::ProgramResult;

// Runs the disassembler on files held in memory and checks the HTML page it writes against the
// page's own anchors and against the listing of the same run. The page is not parsed: Attributes
// and MapMarks pick values out with string searches, so they depend on the exact spelling of the
// markup. On top of them stand the checks that links resolve, that nothing outside is referred to,
// and that the map agrees with the listing. The tests apply these to a small demo, to several
// option sets of both command lines and to a 64 KiB image, then cover refused page names and
// escaping.
std::string Golden(const std::string& name) {
    std::ifstream in(std::string(VEXA_DISASM_TEST_DIR) + "/../golden/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The values of an attribute, in the order they stand.
std::vector<std::string> Attributes(const std::string& page, const std::string& name) {
    std::vector<std::string> values;
    // The leading space makes the name match only as a whole attribute, so a search for id skips
    // an attribute that merely ends in those letters.
    const std::string opening = " " + name + "=\"";
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        const std::size_t start = at + opening.size();
        // The value runs to the next double quote, which works because quotes inside a value are
        // written as an entity.
        values.push_back(page.substr(start, page.find('"', start) - start));
    }
    return values;
}

void ExpectLinksLeadToLines(const std::string& page) {
    std::set<std::string> ids;
    // All ids are gathered before the first link is looked at, since a link may point forward in
    // the page. A failed insert means that two elements share an id, which would make a link to it
    // ambiguous.
    for (const std::string& id : Attributes(page, "id")) EXPECT_TRUE(ids.insert(id).second) << "id twice: " << id;
    int links = 0;
    for (const std::string& target : Attributes(page, "href")) {
        // Links must stay within the page. A failure here leaves only this helper; the calling
        // test goes on.
        ASSERT_EQ(target.front(), '#') << target;
        EXPECT_TRUE(ids.contains(target.substr(1))) << "no line for " << target;
        ++links;
    }
    // Without this, a page that had lost all its links would pass.
    EXPECT_GT(links, 0);
}

void ExpectSelfContained(const std::string& page) {
    // Plain substrings, looked for in the whole page, the user's text included: a comment in a
    // control file that contains http: would fail this check too.
    for (const char* outside : {"src=", "<link", "<script", "http:", "https:", "url(", "@import"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
}

// What a listing line's bytes became, by its mnemonic, as the map names it.
std::string KindOfLine(const std::string& statement) {
    // The statement starts with a tab, so the name starts at index 1. In a tab, .8, a tab and an
    // operand, the next separator is at index 3 and the length is 3 - 1 = 2. With no separator the
    // length is huge and substr stops at the end of the line.
    const std::string mnemonic = statement.substr(1, statement.find_first_of("\t,", 1) - 1);
    if (mnemonic == ".ASCII") return "text";
    if (mnemonic == ".FILL.8") return "fill";
    if (mnemonic == ".8" || mnemonic == ".16") return "data";
    return "instructions";
}

// Both ends belong to the mark. A continued mark carries on the area of an earlier one, so the
// check by areas leaves it out.
struct Mark {
    int start;
    int end;  // last byte
    std::string kind;
    bool continued;
};

// The marks of the map, from their classes and titles.
std::vector<Mark> MapMarks(const std::string& page) {
    std::vector<Mark> marks;
    const std::string opening = "class=\"m u";
    for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at + 1)) {
        const std::size_t classEnd = page.find('"', at + opening.size());
        // Whether a mark is a continuation shows only in the last class name, so the class text is
        // cut at its closing quote first.
        const bool continued = page.substr(at, classEnd - at).ends_with(" c");
        // The 10 skips title=" (7 characters) and 16' (3), which leaves the offset on the first
        // digit of the start address. From there, four digits, four characters of separator and
        // four more digits take up 0 to 11, and the kind begins at 13 and ends before the opening
        // parenthesis.
        const std::size_t title = page.find("title=\"16'", at) + 10;
        Mark mark{std::stoi(page.substr(title, 4), nullptr, 16), std::stoi(page.substr(title + 8, 4), nullptr, 16), {}, continued};
        const std::size_t kind = title + 13;
        mark.kind = page.substr(kind, page.find(" (", kind) - kind);
        marks.push_back(mark);
    }
    return marks;
}

// One mark per area: the marks that begin an area tile the map, neighbours
// differ, and each line of the listing lies in a mark of its kind.
void ExpectOneMarkPerArea(const std::string& page, const std::string& listing, int imageStart, int imageEnd) {
    std::vector<Mark> areas;
    for (const Mark& mark : MapMarks(page)) {
        if (!mark.continued) areas.push_back(mark);
    }
    ASSERT_FALSE(areas.empty());
    // With no gap and no overlap, an area that ends at 16'0116 must be followed by one that starts
    // at 16'0117. Two neighbours of the same kind would be one area drawn twice.
    for (std::size_t i = 1; i < areas.size(); ++i) {
        EXPECT_EQ(areas[i].start, areas[i - 1].end + 1);
        EXPECT_NE(areas[i].kind, areas[i - 1].kind) << "two marks for one area at " << areas[i].start;
    }
    // The map may reach beyond the image on both sides, so these are bounds and not equalities.
    // imageEnd is exclusive, hence the - 1.
    EXPECT_LE(areas.front().start, imageStart);
    EXPECT_GE(areas.back().end, imageEnd - 1);
    int lines = 0;
    for (const std::string& line : Lines(listing)) {
        // Only lines with four address digits, a tab at index 4 and something after it carry
        // bytes; headings, labels and comments are passed over.
        if (line.size() <= 5 || line[4] != '\t' || !std::isxdigit(static_cast<unsigned char>(line[0]))) continue;
        std::size_t at = 5;
        while (at < line.size() && std::isxdigit(static_cast<unsigned char>(line[at]))) ++at;
        const int address = std::stoi(line.substr(0, 4), nullptr, 16);
        // Two digits make a byte. For 0100, a tab and C30001, the scan stops at index 11, so (11 -
        // 5) / 2 = 3 bytes and the last one is at 16'0102.
        const int last = address + static_cast<int>(at - 5) / 2 - 1;
        while (at + 1 < line.size() && line[at] == '\t' && line[at + 1] == '\t') ++at;
        // The loop above stops on the last tab of a run, so the text handed over begins with
        // exactly the one tab that KindOfLine skips.
        const std::string kind = KindOfLine(line.substr(at));
        const auto holding = std::find_if(areas.begin(), areas.end(), [&](const Mark& m) { return m.start <= address && address <= m.end; });
        ASSERT_NE(holding, areas.end()) << line;
        EXPECT_EQ(holding->kind, kind) << line;
        // The line was matched by its first byte; its last byte must lie in the same area, so no
        // line may straddle a border of the map.
        EXPECT_LE(last, holding->end) << line;
        ++lines;
    }
    EXPECT_GT(lines, 0);
    for (const Mark& area : areas) {
        // True only for an area wholly outside the image, taken as the range from imageStart up to
        // but not including imageEnd.
        if (area.end < imageStart || area.start >= imageEnd) {
            EXPECT_EQ(area.kind, "outside the image");
        }
    }
}

// The same file system supplies the inputs and receives the outputs, so a test reads its results
// from the object it filled.
ProgramResult RunOptions(MemoryFileSystem& files, const std::string& arguments) {
    return vexa::testing::RunProgramInMemory(RunDisassemblerProgram, vexa::testing::Arguments(arguments), "", files);
}

TEST(Page, TheDemoWithItsControlFileLinksEveryLabelAndEscapesTheUsersText) {
    MemoryFileSystem files;
    files.AddFile("demo.bin", Golden("disasm/areas_demo.bin"));
    // The comment holds a tag, double quotes and an ampersand, so each character that needs
    // escaping passes through both the listing and the notes.
    files.AddFile("demo.ctl",
                  "NAME 100H START\nCOMMENT 100H set up <script>alert(\"&\")</script>\nTEXT 117H-11FH\nNAME 120H READ_PORT\n");
    const ProgramResult run = RunOptions(files, "-s 0x100 -a --why -c demo.ctl -l --crlf --html demo.html -o demo.lst demo.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = files.Contents("demo.html");
    ExpectLinksLeadToLines(page);
    ExpectSelfContained(page);
    const std::string listing = files.Contents("demo.lst");
    ExpectOneMarkPerArea(page, listing, 0x100, 0x100 + static_cast<int>(Golden("disasm/areas_demo.bin").size()));
    // The user's comment, in the listing and in the notes, as text.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("set up &lt;script&gt;alert(&quot;&amp;&quot;)&lt;/script&gt;"), std::string::npos);
    // A name links to its line; its uses link back to theirs.
    EXPECT_NE(page.find("CALL\t16^<a href=\"#READ_PORT\">READ_PORT</a>"), std::string::npos);
    // The link back goes by the address of the calling line, 16'0112, where the forward link goes
    // by name.
    EXPECT_NE(page.find("<span id=\"READ_PORT\">\t\t\tREAD_PORT:<span class=\"x\">\t; called from <a href=\"#a-0112\">"),
              std::string::npos);
    EXPECT_NE(page.find("the start address"), std::string::npos);
    // The text output is the run's as without the page.
    MemoryFileSystem again;
    // A fresh file system with the same two inputs and the same options except --html: a
    // difference between the listings can then come only from writing the page.
    again.AddFile("demo.bin", Golden("disasm/areas_demo.bin"));
    again.AddFile("demo.ctl", files.Contents("demo.ctl"));
    ASSERT_EQ(RunOptions(again, "-s 0x100 -a --why -c demo.ctl -l --crlf -o demo.lst demo.bin").status, 0);
    EXPECT_EQ(again.Contents("demo.lst"), listing);
}

TEST(Page, EveryModeOfBothCommandLinesWritesAPageWhoseLinksHold) {
    const std::string image = bench::CodeImage(2);
    const char* const unixModes[] = {"-a", "", "-a --deep --why", "-d", "-a -r", "-p hd64180 --io 16 -a"};
    for (const char* mode : unixModes) {
        SCOPED_TRACE(mode);
        MemoryFileSystem files;
        files.AddFile("prog.bin", image);
        // A listing is asked for in every mode because the map is checked against it. No start
        // address is given, so the image begins at 0.
        const ProgramResult run = RunOptions(files, std::string(mode) + " -l --crlf --html prog.html -o prog.lst prog.bin");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = files.Contents("prog.html");
        ExpectLinksLeadToLines(page);
        ExpectOneMarkPerArea(page, files.Contents("prog.lst"), 0, static_cast<int>(image.size()));
    }
    // The classic command line: /P:NAME writes NAME.HTM beside the output.
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", image);
    const RunResult classic = RunImage("PROG OUT/L /R /P:PAGE /C:Z,8,0,N,Y", files);
    ASSERT_EQ(classic.status, 0) << classic.console;
    ASSERT_TRUE(files.HasFile("PAGE.HTM"));
    ExpectLinksLeadToLines(files.Contents("PAGE.HTM"));
    // Its lines end as every output of the classic command line does.
    EXPECT_TRUE(vexa::testing::EveryLineEndsWithCrLf(files.Contents("PAGE.HTM")));
    EXPECT_NE(files.Contents("OUT.LST").find("\t; called from 16'"), std::string::npos);
}

TEST(Page, ThePageOfA64KiBImageStaysSmall) {
    MemoryFileSystem files;
    files.AddFile("big.bin", bench::RandomImage(65536, 7));
    ASSERT_EQ(RunOptions(files, "--html big.html -o big.asm big.bin").status, 0);
    const std::string page = files.Contents("big.html");
    // 4 MiB for 65536 bytes allows 64 bytes of page for each byte of the image.
    EXPECT_LT(page.size(), 4u * 1024 * 1024);
    ExpectLinksLeadToLines(page);
}

TEST(Page, NeverReplacesAFileTheRunReads) {
    const std::string image = bench::CodeImage(2);
    // The second case names the input by another spelling of its path, so comparing the names as
    // text would not be enough. The last one asks for standard output, which is no file name.
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"-a --html prog.bin -o out.asm prog.bin", "cannot create prog.bin: it is the input"},
        {"-a --html ./prog.bin -o out.asm prog.bin", "cannot create ./prog.bin: it is the input"},
        {"-a -c prog.ctl --html prog.ctl -o out.asm prog.bin", "cannot create prog.ctl: it is the control file"},
        {"-a --html out.asm -o out.asm prog.bin", "cannot create out.asm: it is the output"},
        {"-a --html - -o out.asm prog.bin", "--html: the name of a file is needed"},
    };
    for (const auto& c : cases) {
        MemoryFileSystem files;
        files.AddFile("prog.bin", image);
        // Present in every case, although one alone reads it, so that the check of its contents
        // below holds throughout.
        files.AddFile("prog.ctl", "CODE 0\n");
        const ProgramResult run = RunOptions(files, c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(files.Contents("prog.bin"), image);
        EXPECT_EQ(files.Contents("prog.ctl"), "CODE 0\n");
        // The refusal has to come before any output is opened, not after the disassembly has been
        // written.
        EXPECT_FALSE(files.HasFile("out.asm")) << c.arguments;
    }
    MemoryFileSystem files;
    files.AddFile("PROG.BIN", image);
    // An extension given with /P: is kept, so this names PROG.BIN itself and not PROG.HTM.
    const RunResult classic = RunImage("PROG /P:PROG.BIN /C:Z,8,0,N,Y", files);
    EXPECT_NE(classic.console.find("FATAL: Error to create PROG.BIN: it is the input"), std::string::npos) << classic.console;
    EXPECT_EQ(files.Contents("PROG.BIN"), image);
}

TEST(Page, EscapesWhatGoesIntoHtml) {
    // An ampersand produced by escaping is not escaped again. The single quote stays as it is, so
    // the result suits element text and double-quoted attributes only.
    EXPECT_EQ(Escaped("a<b>&\"c\"'d"), "a&lt;b&gt;&amp;&quot;c&quot;'d");
    EXPECT_EQ(Escaped(""), "");
}

}  // namespace
}  // namespace vexa::disasm::testing

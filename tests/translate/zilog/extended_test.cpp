// The option "/X": the common notations of today's Zilog-syntax assemblers,
// and what has no VEXA equivalent marked rather than dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include "zilog_run.h"

namespace vexa::zilog {
namespace {

void ExpectExtended(std::initializer_list<LineCase> cases) {
    for (const LineCase& c : cases) EXPECT_EQ(Lines(c.source, {"/x"}), c.output) << c.source;
}

TEST(ZilogExtended, NumbersNamesAndOperators) {
    ExpectExtended({
        {"\tld a,%0101", "\tMOVE #2'0101,A\n"},
        {"\tld a,0b0101", "\tMOVE #2'0101,A\n"},
        {"\tld a,0x1F", "\tMOVE #16'1F,A\n"},
        {"\tld a,#1F", "\tMOVE #16'1F,A\n"},
        {"\tld a,$1F", "\tMOVE #16'1F,A\n"},
        {"\tcall _print", "\tCALL\t_PRINT\n"},
        {".loop:\tdjnz .loop", "?loop:\tDJ,NE\tB,?LOOP\n"},
        {"@next:\tjr @next", "??next:\tJUMP\tR8^??NEXT\n"},
        {"\tld a,COUNT<<2 | 1", "\tMOVE #COUNT.SL.2 .OR. 1,A\n"},
        // A dotted word that ends with its own full stop is an operator,
        // never a local name.
        {"\tld a,INTERVAL .and. 0ffh", "\tMOVE #INTERVAL .AND. 16'FF,A\n"},
        {"\tld a,X.shr.2", "\tMOVE #X.SR.2,A\n"},
        {"\tld a,.not.X", "\tMOVE #.NOT.X,A\n"},
        {"\tjp .a1", "\tJUMP\t?A1\n"},
        {"\tld a,\"x\"", "\tMOVE #\"x\",A\n"},
        {"\tld a,\",\"", "\tMOVE #\",\",A\n"},
        {".Z80", ";.Z80\n"},
    });
}

TEST(ZilogExtended, BlanksBesideOperatorsBelongToTheExpression) {
    ExpectExtended({
        {"\tld de,DISPLAY_6 + 1", "\tMOVE #DISPLAY_6 + 1,DE\n"},
        {"\tdefb ZX_QUOTE +$80", "\t.8 ZX_QUOTE +16'80\n"},
        {"\tdefb 1 2", "\t.8 1 ,2\n"},
        {"\tdefb 1 * 2 3", "\t.8 1 * 2 ,3\n"},
        {"\tld (ix + 5),a", "\tMOVE A,{IX} + 5\n"},
        {"\tjp nz loop", "\tJUMP,NE\tLOOP\n"},
    });
}

TEST(ZilogExtended, DefinitionsAndColumnOneDirectives) {
    ExpectExtended({
        {"ZX_QUOTE:\tequ $22", "ZX_QUOTE\t= 16'22\n"},
        {"STEP: DEFL STEP+1", "STEP == STEP+1\n"},
        {"COUNT = 10", "COUNT = 10\n"},
        {"COUNT: = 0x0A", "COUNT = 16'0A\n"},
        {"org 0", "\t.LOC 0\n"},
        {"db 1", "\t.8 1\n"},
        {"nop", "\tnop\n"},          // a mnemonic in column 1 is the instruction
        {"db: db 1", "db: .8 1\n"},  // a colon makes it a label
    });
}

TEST(ZilogExtended, DataDirectivesIncludeAndConditionals) {
    ExpectExtended({
        {"MSG:\tdb \"Hello, world\",0", "MSG:\n\t.ASCII\t\"Hello, world\"\n\t.8\t0\n"},
        {"\tdefm \"It's\",13", "\t.ASCII\t\"It's\"\n\t.8\t13\n"},
        {"\tdefm 'Hi'", "\t.ASCII\t\"Hi\"\n"},
        {"\tds 10,$FF", "\t.FILL.8 10,16'FF\n"},
        {"\tds 4", "\t.BLK.8 4\n"},
        {"\talign 4", "\t.ALIGN 4\n"},
        {"\tinclude \"defs.inc\"", "\t.INS defs.inc\n"},
        {"\tif DEBUG", "\t.IF DEBUG\n"},
        {"\tendif", "\t.ENDIF\n"},
        // No VEXA equivalent: marked at the word, the line kept.
        {"\telse", "\telse\n\t^ 46\n"},
        {"\tifdef DEBUG", "\tifdef DEBUG\n\t^ 46\n"},
        {"\tld a,b ^ c", "\tMOVE #B .OR. C,A\n\t         ^ 46\n"},
    });
}

TEST(ZilogExtended, TheOptionIsTakenFromAnywhereOnTheCommandLineAndOnlyChangesWhatItNames) {
    MemoryFileSystem files;
    files.AddFile("A.INP", "\tld a,$1F\n\tld a,%01\n");
    const testing::RunResult result = testing::RunInMemory(RunZilogTranslator, {"a", "/x", "b"}, "", files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.outputName, "B.OUT");
    EXPECT_EQ(result.output, "\t.PROC\tZ80\r\n\tMOVE #16'1F,A\r\n\tMOVE #2'01,A\r\n");
    // Without it, "%" is no number prefix, and marked; "$" with digits is
    // one either way.
    EXPECT_EQ(Lines("\tld a,$1F\n\tld a,%01\n"), "\tMOVE #16'1F,A\n\tMOVE #%01,A\n\t       ^ 46\n");
}

TEST(ZilogExtended, AFrontEndSetsTheFlagWithoutTheOption) {
    MemoryFileSystem files;
    files.AddFile("A.INP", "\tld a,%01\n");
    const testing::RunFunction frontEnd = [](const std::vector<std::string>& arguments, Console& console,
                                             FileSystem& fileSystem) {
        TranslatorOptions options = zilogOptions;
        options.extendedNotation = true;
        ZilogTranslator translator;
        return RunTranslator(options, translator, arguments, console, fileSystem);
    };
    const testing::RunResult result = testing::RunInMemory(frontEnd, {"a", "b"}, "", files);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "\t.PROC\tZ80\r\n\tMOVE #2'01,A\r\n");
}

TEST(ZilogExtended, ARomSourceInTodaysNotationTranslatesWithoutAnError) {
    std::ostringstream source;
    source << std::ifstream(std::filesystem::path(VEXA_ROUND_TRIP_DIR) / "rom.z80", std::ios::binary).rdbuf();
    ASSERT_GT(source.str().size(), 5000u);
    const Translation t = TranslateSource(source.str(), {"/x"});
    EXPECT_NE(t.console.find("Source lines / errors: 298 / 0\n"), std::string::npos) << t.console;
    EXPECT_EQ(t.output.find("^ "), std::string::npos);
    // The same source without the option is full of marks: the notation is
    // the option's.
    EXPECT_GT(ErrorCount(TranslateSource(source.str())), 0);
}

}  // namespace
}  // namespace vexa::zilog

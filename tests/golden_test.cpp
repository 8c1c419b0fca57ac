// Whole runs of the three programs against checked-in outputs; every case is
// found by name, so adding a case is adding its files.
// disasm.<case>: <case>.bin (stored as <CASE>.BIN), <case>.args (first line
// the command line, then the console input), the expected <case>.asm or
// <case>.lst, and optionally the expected console <case>.console.
// zilog.<case>, dialect.<case>: <case>.inp translated, <case>.out expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "disasm/disassembler.h"
#include "tests/support/golden_cases.h"
#include "tests/support/in_memory_run.h"
#include "tests/support/label_check.h"
#include "translate/dialect/dialect_translator.h"
#include "translate/zilog/zilog_translator.h"

namespace vexa::testing {
namespace {

// One GoldenCase stands for one test. AllCases builds the list from the files found in each
// program's folder, the suite at the end turns each entry into a test of its own, and the test
// body picks by program name the check that runs the case in memory and compares the result with
// the checked-in files.
struct GoldenCase {
    std::string program;
    std::string name;
};

// GoogleTest finds this overload by the argument's namespace and uses it to show the parameter, so
// it has to stay in the same namespace as GoldenCase.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.program << "/" << c.name; }

std::vector<GoldenCase> AllCases() {
    std::vector<GoldenCase> cases;
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it then convert to the same type.
    for (const auto& [program, extension] : {std::pair{"disasm", ".args"}, {"zilog", ".inp"}, {"dialect", ".inp"}}) {
        for (const std::string& name : CasesIn(program, extension)) cases.push_back({program, name});
    }
    return cases;
}

std::string Upper(std::string text) {
    // The parameter is unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char above 127 may give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

void CheckDisassembly(const std::string& name) {
    const auto folder = GoldenFolder("disasm");
    const std::string args = ReadBytes(folder / (name + ".args"));
    const std::size_t lineEnd = args.find('\n');
    // With "prog /C:Z\n8\n" the command line is "prog /C:Z" and the console input "8\n". Without a
    // line end the input is empty, and substr(0, npos) below takes the whole text.
    const std::string input = lineEnd == std::string::npos ? "" : args.substr(lineEnd + 1);
    MemoryFileSystem files;
    files.AddFile(Upper(name) + ".BIN", ReadBytes(folder / (name + ".bin")));
    const RunResult result = RunInMemory(disasm::RunDisassembler, Arguments(args.substr(0, lineEnd)), input, files);

    const auto asmPath = folder / (name + ".asm");
    const auto lstPath = folder / (name + ".lst");
    ASSERT_TRUE(std::filesystem::exists(asmPath) || std::filesystem::exists(lstPath)) << "no expected output for " << name;
    // The .asm file wins when both expected files exist.
    EXPECT_EQ(result.output, ReadBytes(std::filesystem::exists(asmPath) ? asmPath : lstPath));
    // The labels are checked in the actual output, so a finding is reported even when the expected
    // file agrees with it.
    const LabelFindings findings = CheckLabels(result.output);
    EXPECT_TRUE(findings.Empty()) << findings.Describe();
    const auto consolePath = folder / (name + ".console");
    if (std::filesystem::exists(consolePath)) {
        EXPECT_EQ(result.console, ReadBytes(consolePath));
    }
}

// The source is stored as <source>.INP; the run names <output>.OUT.
void CheckTranslation(RunFunction run, const std::string& program, const std::string& name, const std::string& source,
                      const std::string& output) {
    const auto folder = GoldenFolder(program);
    const auto expected = folder / (name + ".out");
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    MemoryFileSystem files;
    files.AddFile(Upper(source) + ".INP", ReadBytes(folder / (name + ".inp")));
    // Both names go in without extension and in lower case, so the expected names also cover how
    // the translator completes them: "out" has to create OUT.OUT.
    const RunResult result = RunInMemory(run, {source, output}, "", files);
    EXPECT_EQ(result.status, 0) << result.console;
    EXPECT_EQ(result.outputName, Upper(output) + ".OUT");
    EXPECT_EQ(result.output, ReadBytes(expected));
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputMatches) {
    const GoldenCase& c = GetParam();
    // A program added to AllCases needs its own branch here, since a name that matches none of
    // them runs no check.
    if (c.program == "disasm") CheckDisassembly(c.name);
    if (c.program == "zilog") CheckTranslation(zilog::RunZilogTranslator, c.program, c.name, "t", "t");
    if (c.program == "dialect") CheckTranslation(RunDialectTranslator, c.program, c.name, "in", "out");
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.program + "_" + info.param.name;
                             for (char& ch : name) {
                                 // GoogleTest accepts only letters, digits and underscores here,
                                 // so case "a-b" of disasm becomes disasm_a_b. The results must
                                 // stay unique: "a-b" and "a_b" in one folder would collide.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// A wrong folder would otherwise pass quietly with no case at all.
TEST(GoldenCases, EveryFolderHoldsCases) {
    // Keep these pairs in step with AllCases.
    for (const auto& [program, extension] : {std::pair{"disasm", ".args"}, {"zilog", ".inp"}, {"dialect", ".inp"}}) {
        EXPECT_FALSE(CasesIn(program, extension).empty()) << GoldenFolder(program);
    }
}

}  // namespace
}  // namespace vexa::testing

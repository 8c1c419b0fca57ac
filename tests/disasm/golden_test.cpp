// Whole runs against checked-in outputs. A case is a set of files in
// tests/golden/disasm: <case>.bin (the image, stored as <CASE>.BIN), <case>.args
// (first line the command line, then the console input), the expected output
// <case>.asm or <case>.lst, and optionally the expected console <case>.console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/support/label_check.h"

namespace vexa::disasm::testing {
namespace {

// Discovers the cases from the .args files, runs the disassembler once per case and compares what
// it gives with the stored files byte for byte. CaseNames feeds the parameterised fixture, and
// ReadFile loads both the inputs and the expectations. Besides the comparison, CheckLabels looks
// at the labels of the output itself, so an expected file with bad labels does not pass merely
// because it matches.
const std::filesystem::path kGoldenDir = std::filesystem::path(VEXA_GOLDEN_DIR) / "disasm";

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs as they are stored. A file that cannot be opened reads as an
    // empty string, not as an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDir)) {
        if (entry.path().extension() == ".args") names.push_back(entry.path().stem().string());
    }
    // The order of a directory iteration is unspecified; sorting keeps the order of the tests
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputMatches) {
    const std::string name = GetParam();
    const std::string args = ReadFile(kGoldenDir / (name + ".args"));
    const std::size_t lineEnd = args.find('\n');
    const std::string commandLine = args.substr(0, lineEnd);
    // Without a newline the whole text is the command line. The test for npos is needed because
    // npos + 1 wraps to 0 and would pass the command line again as console input.
    const std::string input = lineEnd == std::string::npos ? "" : args.substr(lineEnd + 1);
    std::string imageName = name;
    std::transform(imageName.begin(), imageName.end(), imageName.begin(), [](unsigned char c) { return std::toupper(c); });
    const RunResult result = RunWhole(commandLine, ReadFile(kGoldenDir / (name + ".bin")), input, imageName + ".BIN");

    const auto asmPath = kGoldenDir / (name + ".asm");
    const auto lstPath = kGoldenDir / (name + ".lst");
    ASSERT_TRUE(std::filesystem::exists(asmPath) || std::filesystem::exists(lstPath)) << "no expected output for " << name;
    // When a case has both files, the .asm is compared and the .lst is ignored.
    const std::string expected = ReadFile(std::filesystem::exists(asmPath) ? asmPath : lstPath);
    EXPECT_EQ(result.output, expected);
    const vexa::testing::LabelFindings findings = vexa::testing::CheckLabels(result.output);
    EXPECT_TRUE(findings.Empty()) << findings.Describe();
    const auto consolePath = kGoldenDir / (name + ".console");
    if (std::filesystem::exists(consolePath)) {
        EXPECT_EQ(result.console, ReadFile(consolePath));
    }
}

// The case name becomes part of the test name, so GoogleTest requires it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Disassembler, Golden, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace vexa::disasm::testing

// Whole-file translations checked against expected outputs: every
// tests/golden/zilog/<case>.inp is translated and compared byte for byte
// with <case>.out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zilog_run.h"

namespace vexa::zilog {
namespace {

const std::filesystem::path kGoldenDirectory = std::filesystem::path(VEXA_GOLDEN_DIR) / "zilog";

// Returns the stems of the .inp files, sorted because a directory is listed in no fixed order.
// GoogleTest calls it while it registers the tests, outside any test body; with the error code, a
// missing directory gives an empty list rather than an exception.
std::vector<std::string> GoldenCases() {
    std::vector<std::string> cases;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenDirectory, error)) {
        if (entry.path().extension() == ".inp") cases.push_back(entry.path().stem().string());
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

// Binary mode keeps the CR LF line ends for the byte comparison. A file that cannot be opened
// reads as empty.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

class ZilogGolden : public testing::TestWithParam<std::string> {};

TEST_P(ZilogGolden, OutputMatches) {
    const std::filesystem::path base = kGoldenDirectory / GetParam();
    // Appending keeps dots inside a case name: a.b.inp has the stem a.b and is checked against
    // a.b.out.
    const std::filesystem::path expected = base.string() + ".out";
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    const Translation t = TranslateSource(ReadFile(base.string() + ".inp"));
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.output, ReadFile(expected));
}

// An empty list would leave ZilogGolden with nothing to compare, so it must fail here.
TEST(ZilogGoldenCases, AreThere) { EXPECT_FALSE(GoldenCases().empty()) << kGoldenDirectory; }

INSTANTIATE_TEST_SUITE_P(Cases, ZilogGolden, testing::ValuesIn(GoldenCases()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& ch : name) {
                                 // GoogleTest takes only letters, digits and underscores here: a-b
                                 // becomes a_b, and would then clash with a case named a_b.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace vexa::zilog

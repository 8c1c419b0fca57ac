// Whole sources translated and compared byte for byte with the expected
// output: every tests/golden/dialect/<case>.inp is a case, <case>.out its
// expected output file (CR LF line ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_helper.h"

namespace vexa::dialect {
namespace {

const std::filesystem::path kGoldenFolder = std::filesystem::path(VEXA_GOLDEN_DIR) / "dialect";

std::vector<std::string> GoldenCases() {
    std::vector<std::string> cases;
    for (const auto& entry : std::filesystem::directory_iterator(kGoldenFolder)) {
        if (entry.path().extension() == ".inp") cases.push_back(entry.path().stem().string());
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, TranslatesToTheExpectedOutput) {
    const std::filesystem::path expected = kGoldenFolder / (GetParam() + ".out");
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    const RunResult result = Translate(ReadBytes(kGoldenFolder / (GetParam() + ".inp")));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, ReadBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Dialect, Golden, testing::ValuesIn(GoldenCases()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A wrong folder would otherwise pass quietly with no case at all.
TEST(GoldenCases, TheFolderIsFoundAndHoldsCases) { EXPECT_FALSE(GoldenCases().empty()) << kGoldenFolder; }

}  // namespace
}  // namespace vexa::dialect

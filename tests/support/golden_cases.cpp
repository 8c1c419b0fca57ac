/*
 * Finds test cases by listing a program's folder under VEXA_GOLDEN_DIR and reads their files
 * unchanged.
 */
#include "tests/support/golden_cases.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vexa::testing {

std::filesystem::path GoldenFolder(std::string_view program) { return std::filesystem::path(VEXA_GOLDEN_DIR) / program; }

std::vector<std::string> CasesIn(std::string_view program, std::string_view extension) {
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(GoldenFolder(program), error)) {
        if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps CR LF as it stands on every platform.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace vexa::testing

// The golden cases: tests/golden/<program>/<case>.<extension> and the files
// beside it, found by name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::testing {

// The folder of one program's cases (disasm, zilog, dialect).
std::filesystem::path GoldenFolder(std::string_view program);
// The names of the cases that have a file with this extension (".args", ".inp"), sorted.
std::vector<std::string> CasesIn(std::string_view program, std::string_view extension);
// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace vexa::testing

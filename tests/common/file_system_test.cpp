#include "common/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/text_file.h"

namespace vexa {
namespace {

TEST(FileSystem, MissingNameIsMatchedIgnoringCaseComponentByComponent) {
    MemoryFileSystem fs;
    fs.AddDirectory("Src");
    fs.AddDirectory("src");
    fs.AddFile("src/Prog.bin", "1");
    fs.AddFile("src/prog.bin", "2");
    fs.AddFile("Src/PROG.BIN", "3");
    // The exact name wins; else the first match in byte order.
    EXPECT_EQ(fs.ResolveExisting("Src\\PROG.BIN"), "Src/PROG.BIN");
    EXPECT_EQ(fs.ResolveExisting("SRC\\PROG.BIN"), "Src/PROG.BIN");
    EXPECT_EQ(fs.ResolveExisting("src\\PROG.BIN"), "src/Prog.bin");
    EXPECT_EQ(fs.ResolveExisting("SRC\\NONE.BIN"), "Src/NONE.BIN");
    EXPECT_EQ(fs.OpenRead("SRC\\MISSING"), nullptr);
}

TEST(FileSystem, OutputIsCreatedUnderItsOwnNameInTheResolvedDirectory) {
    MemoryFileSystem fs;
    fs.AddDirectory("out");
    fs.AddFile("out/prog.asm", "old");
    ASSERT_NE(fs.Create("OUT\\PROG.ASM"), nullptr);
    EXPECT_TRUE(fs.HasFile("out/PROG.ASM"));
    EXPECT_EQ(fs.Contents("out/prog.asm"), "old");
    EXPECT_EQ(fs.Create("MISSING\\PROG.ASM"), nullptr);
    EXPECT_TRUE(fs.SameFile("out\\prog.asm", "OUT\\prog.asm"));
    EXPECT_FALSE(fs.SameFile("out\\prog.asm", "OUT\\PROG.ASM"));
    EXPECT_EQ(fs.Create("out"), nullptr);  // a directory of that name
}

TEST(FileSystem, DiskMatchesCaseAndSeesLinksAsTheSameFile) {
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Sub");
    std::ofstream(dir / "Sub" / "data.bin") << "xyz";
    std::filesystem::create_symlink(dir / "Sub" / "data.bin", dir / "Sub" / "LINK.ASM");
    DiskFileSystem fs;
    const std::string base = dir.string();
    ByteReader reader(fs.OpenRead(base + "\\SUB\\DATA.BIN"));
    EXPECT_EQ(reader.Next(), 'x');
    EXPECT_TRUE(fs.SameFile(base + "\\SUB\\DATA.BIN", base + "\\Sub\\LINK.ASM"));
    EXPECT_EQ(fs.OpenRead(base + "\\SUB"), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexa

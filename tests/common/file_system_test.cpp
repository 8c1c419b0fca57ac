#include "common/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/run_failure.h"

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
    auto output = fs.Create("OUT\\PROG.ASM");
    ASSERT_NE(output, nullptr);
    EXPECT_FALSE(fs.HasFile("out/PROG.ASM"));  // not before it is closed
    ASSERT_TRUE(output->Close());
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

// The files in a directory, by name.
std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileSystem, DiskOutputReplacesThePreviousFileOnlyWhenClosed) {
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_replace";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "out.asm") << "previous";
    std::filesystem::permissions(dir / "out.asm", std::filesystem::perms(0640));
    DiskFileSystem fs;
    const std::string name = (dir / "out.asm").string();
    {
        // Dropped without Close, as by a run that failed: nothing changes.
        TextWriter writer(fs.Create(name));
        writer.WriteLine("half");
        writer.Flush();
        EXPECT_EQ(Slurp(dir / "out.asm"), "previous");
        EXPECT_EQ(NamesIn(dir).size(), 2u);  // the output and its temporary
    }
    EXPECT_EQ(Slurp(dir / "out.asm"), "previous");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"out.asm"});
    {
        TextWriter writer(fs.Create(name));
        writer.Write("x");
        writer.Discard();
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(Slurp(dir / "out.asm"), "previous");

    TextWriter writer(fs.Create(name));
    writer.WriteLine("new");
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Slurp(dir / "out.asm"), "new\r\n");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"out.asm"});
    // The replaced file keeps its permissions.
    EXPECT_EQ(std::filesystem::status(dir / "out.asm").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    std::filesystem::remove_all(dir);
}

TEST(FileSystem, DiskOutputFollowsALinkAndWritesADeviceInPlace) {
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_link";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "real");
    std::ofstream(dir / "real" / "target.asm") << "previous";
    std::filesystem::create_symlink("real/target.asm", dir / "link.asm");
    DiskFileSystem fs;
    TextWriter writer(fs.Create((dir / "link.asm").string()));
    writer.WriteLine("new");
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.asm"));
    EXPECT_EQ(Slurp(dir / "real" / "target.asm"), "new\r\n");
    EXPECT_EQ(NamesIn(dir / "real"), std::vector<std::string>{"target.asm"});

    // A device is neither renamed over nor replaced.
    TextWriter null(fs.Create("/dev/null"));
    null.WriteLine("gone");
    ASSERT_TRUE(null.Close());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    TextWriter full(fs.Create("/dev/full"));
    full.WriteLine("no room");
    EXPECT_THROW(full.Flush(), IoError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexa

/*
 * Checks the in-memory and the disk file system for how they find a name, put output in place,
 * compare files and explain a failure. Names may use backslashes and the wrong case; lookups go
 * through the directories part by part before a file is opened or created. Output appears under
 * its name at Close, so the tests look at the directory before and after it. The disk tests work
 * in directories of their own below the temporary directory, cleared at the start as well, so that
 * leftovers of a run that stopped early do no harm.
 */
#include "common/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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
    // SRC matches neither directory exactly, and Src sorts before src because capitals come first
    // in byte order. Inside Src the name PROG.BIN is then exact.
    EXPECT_EQ(fs.ResolveExisting("SRC\\PROG.BIN"), "Src/PROG.BIN");
    // The directory is settled before the file name is looked at: src is exact, so the exact
    // PROG.BIN in Src is not considered, and Prog.bin comes before prog.bin.
    EXPECT_EQ(fs.ResolveExisting("src\\PROG.BIN"), "src/Prog.bin");
    // A last part that matches nothing is kept as typed behind the resolved directory.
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
    // Creating PROG.ASM leaves the file that differs from it in case untouched, although a lookup
    // for reading could have matched it.
    EXPECT_EQ(fs.Contents("out/prog.asm"), "old");
    EXPECT_EQ(fs.Create("MISSING\\PROG.ASM"), nullptr);
    EXPECT_TRUE(fs.SameFile("out\\prog.asm", "OUT\\prog.asm"));
    // PROG.ASM was created above and is now a file of its own, so the exact name no longer falls
    // back to prog.asm.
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
    // Both SUB and DATA.BIN differ in case from the names on the disk, so getting the x proves
    // that each part was matched.
    ByteReader reader(fs.OpenRead(base + "\\SUB\\DATA.BIN"));
    EXPECT_EQ(reader.Next(), 'x');
    EXPECT_TRUE(fs.SameFile(base + "\\SUB\\DATA.BIN", base + "\\Sub\\LINK.ASM"));
    // A directory is found by the same matching but is not handed out for reading.
    EXPECT_EQ(fs.OpenRead(base + "\\SUB"), nullptr);
    std::filesystem::remove_all(dir);
}

// The files in a directory, by name.
std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted to let the tests
    // compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Slurp(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored, so the comparisons with CR LF see both characters.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileSystem, DiskOutputReplacesThePreviousFileOnlyWhenClosed) {
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_replace";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "out.asm") << "previous";
    // The mode is set apart from the usual 0644, so the check at the end can tell kept permissions
    // from those a new file would get.
    std::filesystem::permissions(dir / "out.asm", std::filesystem::perms(0640));
    DiskFileSystem fs;
    const std::string name = (dir / "out.asm").string();
    {
        // Dropped without Close, as by a run that failed: nothing changes.
        TextWriter writer(fs.Create(name));
        writer.WriteLine("half");
        // The flush pushes the line out of the writer, so the old contents read next show that it
        // went to the temporary file and not merely that it was still buffered.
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
        // After Discard a Close still reports success, but it puts nothing in place: the x is lost
        // and the previous contents remain.
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(Slurp(dir / "out.asm"), "previous");

    TextWriter writer(fs.Create(name));
    writer.WriteLine("new");
    // The new contents take the name here, and the temporary file must be gone afterwards.
    // WriteLine has added CR LF.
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
    // The link holds a relative path, which counts from the directory of the link and not from the
    // working directory. Following it wrongly would miss the target.
    std::filesystem::create_symlink("real/target.asm", dir / "link.asm");
    DiskFileSystem fs;
    TextWriter writer(fs.Create((dir / "link.asm").string()));
    writer.WriteLine("new");
    ASSERT_TRUE(writer.Close());
    // Renaming the finished output over the link would replace the link itself and leave the
    // target old. So the link must survive, the target must change, and no temporary file may stay
    // beside it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.asm"));
    EXPECT_EQ(Slurp(dir / "real" / "target.asm"), "new\r\n");
    EXPECT_EQ(NamesIn(dir / "real"), std::vector<std::string>{"target.asm"});

    // A device is neither renamed over nor replaced.
    TextWriter null(fs.Create("/dev/null"));
    null.WriteLine("gone");
    ASSERT_TRUE(null.Close());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // This device opens normally and refuses data for lack of space. The short line is accepted by
    // WriteLine, and the error comes out at the flush.
    TextWriter full(fs.Create("/dev/full"));
    full.WriteLine("no room");
    EXPECT_THROW(full.Flush(), IoError);
    std::filesystem::remove_all(dir);
}

// Whether an output would replace an input is a question of identity, not of
// names: another spelling, a hard link and a symbolic link are the same file;
// a device read and written is no file to replace.
TEST(FileSystem, DiskComparesFilesByIdentity) {
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_identity";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "r.bin") << "code";
    // The contents equal those of r.bin, so a comparison by contents instead of identity would
    // fail the case that expects two different files.
    std::ofstream(dir / "other.bin") << "code";
    std::filesystem::create_hard_link(dir / "r.bin", dir / "sub" / "hard.bin");
    std::filesystem::create_symlink(dir / "r.bin", dir / "soft.asm");
    DiskFileSystem fs;
    const std::string base = dir.string();
    struct Case {
        std::string input;
        std::string output;
        bool same;
    };
    // The third column follows the file behind the name: a detour through sub, a hard link and a
    // symbolic link lead to r.bin. An output that does not exist yet, such as new.asm, cannot be
    // the same as an input.
    const Case cases[] = {
        {base + "/r.bin", base + "/r.bin", true},
        {base + "/r.bin", base + "/./r.bin", true},
        {base + "/r.bin", base + "/sub/../r.bin", true},
        {base + "/r.bin", base + "/sub/hard.bin", true},
        {base + "/r.bin", base + "/soft.asm", true},
        {base + "/r.bin", base + "/other.bin", false},
        {base + "/r.bin", base + "/new.asm", false},
        {"/dev/null", "/dev/null", false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(fs.SameFile(test.input, test.output), test.same) << test.input << " " << test.output;
    }
    EXPECT_TRUE(fs.SameFileAsGiven(base + "/r.bin", base + "/sub/hard.bin"));
    // A symbolic link to a regular file counts as a file, while a directory does not.
    EXPECT_TRUE(fs.IsFileAsGiven(base + "/soft.asm"));
    EXPECT_FALSE(fs.IsFileAsGiven(base + "/sub"));
    EXPECT_FALSE(fs.IsFileAsGiven(base + "/R.BIN"));  // as given: no name matching
    std::filesystem::remove_all(dir);
}

// A file that cannot be opened or created says why, in the system's terms.
TEST(FileSystem, AFailureToOpenOrCreateTellsWhy) {
    MemoryFileSystem memory;
    memory.AddDirectory("adir");
    memory.AddFile("x.bin", "1");
    memory.AddFile("locked.bin", "1");
    // Denied reading is simulated in memory here because on a disk it depends on the user who runs
    // the test; the disk has a separate test that can be skipped.
    memory.DenyReading("locked.bin");
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_failure";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "adir");
    std::ofstream(dir / "x.bin") << "1";
    DiskFileSystem disk;
    const std::string base = dir.string() + "/";
    struct Case {
        // A reference lets one table drive both file systems through their common interface
        // without copying either.
        FileSystem& files;
        std::string name;
        FileAccess access;
        std::string text;
    };
    const Case cases[] = {
        {memory, "adir", FileAccess::Read, "it is a directory"},
        {memory, "missing.bin", FileAccess::Read, "no such file"},
        {memory, "locked.bin", FileAccess::Read, "permission denied"},
        {memory, "adir", FileAccess::Create, "it is a directory"},
        {memory, "nodir/out.asm", FileAccess::Create, "no such directory"},
        {memory, "x.bin/out.asm", FileAccess::Create, "a part of its path is not a directory"},
        {disk, base + "adir", FileAccess::Read, "it is a directory"},
        {disk, base + "missing.bin", FileAccess::Read, "no such file"},
        {disk, base + "adir", FileAccess::Create, "it is a directory"},
        {disk, base + "nodir/out.asm", FileAccess::Create, "no such directory"},
        {disk, base + "x.bin/out.asm", FileAccess::Create, "a part of its path is not a directory"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts at zero, the value that stands for success, so a refusal that forgot to store its
        // reason would give the wrong text below.
        int failure = 0;
        if (test.access == FileAccess::Read) {
            EXPECT_EQ(test.files.OpenRead(test.name, &failure), nullptr);
        } else {
            EXPECT_EQ(test.files.Create(test.name, &failure), nullptr);
        }
        // The access is passed along with the reason because the wording depends on what was
        // tried: a path that is not there is "no such file" when read, but "no such directory"
        // when created, as a new file needs just its directory to exist.
        EXPECT_EQ(FileFailureText(failure, test.access), test.text);
    }
    // Starts at a value that is not success, to prove that an open that works writes 0 and does
    // not leave an old reason standing.
    int failure = -1;
    EXPECT_NE(disk.OpenRead(base + "x.bin", &failure), nullptr);
    EXPECT_EQ(failure, 0);
    // The code is given directly, so no read-only file system has to be mounted for this text.
    EXPECT_EQ(FileFailureText(EROFS, FileAccess::Create), "read-only file system");
    std::filesystem::remove_all(dir);
}

TEST(FileSystem, AFileThatCannotBeReadIsPermissionDenied) {
    const auto dir = std::filesystem::temp_directory_path() / "vexa_fs_permission";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "locked.bin") << "1";
    std::filesystem::permissions(dir / "locked.bin", std::filesystem::perms::none);
    std::ifstream probe(dir / "locked.bin");
    // The superuser reads a file whatever its mode, so the mode alone does not prove that reading
    // is denied. The probe finds out, and the directory is removed first because the skip leaves
    // the test at once.
    if (probe.is_open()) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "this user reads files whatever their permissions (root): nothing is denied";
    }
    DiskFileSystem disk;
    int failure = 0;
    EXPECT_EQ(disk.OpenRead((dir / "locked.bin").string(), &failure), nullptr);
    EXPECT_EQ(FileFailureText(failure, FileAccess::Read), "permission denied");
    // Removing the locked file works without any permission on it, since that needs write access
    // to its directory and not to the file.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexa

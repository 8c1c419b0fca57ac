/*
 * Checks how text is split into lines on reading and how lines are ended on writing, with files
 * held in memory. Two helpers read the same contents, one through ReadLine with a limit on the
 * characters kept and one through NextLine with whole lines, so both ways are held to the same
 * expectations. The writer tests look at the stored bytes, then make the writing and the closing
 * fail.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_failure.h"

namespace vexa {
namespace {

std::vector<std::string> Lines(MemoryFileSystem& fs, const std::string& contents, std::size_t keep = 1000) {
    // Adding IN again replaces its contents, so a test may call the helpers repeatedly on one file
    // system.
    fs.AddFile("IN", contents);
    LineReader reader(fs.OpenRead("IN"));
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line, keep)) lines.push_back(line);
    return lines;
}

// The lines as NextLine gives them, each copied before the next read.
std::vector<std::string> WholeLines(MemoryFileSystem& fs, const std::string& contents) {
    fs.AddFile("IN", contents);
    LineReader reader(fs.OpenRead("IN"));
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.NextLine(line)) lines.emplace_back(line);
    return lines;
}

TEST(LineReader, TakesLfCrLfAndLoneCrAsLineEnds) {
    using V = std::vector<std::string>;
    // In "a\r\r\nb\n\n" the first CR ends a, the CR LF ends an empty line, and the last LF ends
    // another. A last line without an end still counts, as the d shows, but an end at the very end
    // of the file starts no further line. A zero byte is an ordinary character.
    const struct {
        std::string contents;
        V lines;
    } cases[] = {
        {"", V{}},
        {"\n", V{""}},
        {"a\nb\r\nc\rd", V{"a", "b", "c", "d"}},
        {"a\r\r\nb\n\n", V{"a", "", "b", ""}},
        {std::string("x\0y\n", 4), V{std::string("x\0y", 3)}},
    };
    for (const auto& c : cases) {
        MemoryFileSystem fs;
        EXPECT_EQ(Lines(fs, c.contents), c.lines) << c.contents;
        EXPECT_EQ(WholeLines(fs, c.contents), c.lines) << c.contents;
    }
}

TEST(LineReader, KeepsTheFirstCharactersOfALongLine) {
    MemoryFileSystem fs;
    const std::string longLine(100000, 'q');
    // The 99745 characters over the limit are read and dropped up to the line end, so they do not
    // turn up as further lines.
    const auto lines = Lines(fs, longLine + "\r\nnext", 255);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'q'));
    EXPECT_EQ(lines[1], "next");
}

TEST(LineReader, LineEndsAcrossTheReadBlocks) {
    // The reader takes the file in blocks of 64 KiB: a CR LF split between
    // two blocks is one line end, and a line may span blocks.
    constexpr std::size_t kBlock = 64 * 1024;
    using V = std::vector<std::string>;
    // With one less than a block the CR is the last byte of the first block and the LF the first
    // of the second. With two less the pair just fits, and with a full block it opens the second.
    for (std::size_t head : {kBlock - 1, kBlock - 2, kBlock}) {
        MemoryFileSystem fs;
        const std::string first(head, 'a');
        EXPECT_EQ(Lines(fs, first + "\r\nb\rc", kBlock + 10), (V{first, "b", "c"})) << head;
        EXPECT_EQ(WholeLines(fs, first + "\r\nb\rc"), (V{first, "b", "c"})) << head;
        // A CR that ends the file right at the end of a block.
        EXPECT_EQ(WholeLines(fs, first + "\r"), (V{first})) << head;
    }
    MemoryFileSystem fs;
    // Two of the y characters end the first block and the others lie in the second. These lines
    // take two blocks less one byte, so the CR after the three blocks of z below is again the last
    // byte of a block, with its LF in the next.
    const std::string lines = std::string(kBlock - 3, 'x') + "\n" + std::string(kBlock, 'y') + "\r";
    EXPECT_EQ(Lines(fs, lines, 5), (V{"xxxxx", "yyyyy"}));
    const std::string third(3 * kBlock, 'z');
    EXPECT_EQ(WholeLines(fs, lines + third + "\r\n\n"),
              (V{std::string(kBlock - 3, 'x'), std::string(kBlock, 'y'), third, ""}));
}

TEST(TextWriter, EndsLinesWithCrLf) {
    MemoryFileSystem fs;
    TextWriter writer(fs.Create("OUT"));
    writer.WriteLine("one");
    writer.Write("tw");
    writer.Write('o');
    writer.WriteLine();
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(fs.Contents("OUT"), "one\r\ntwo\r\n");
}

TEST(TextWriter, FailedWriteAndFailedCloseAreReported) {
    MemoryFileSystem fs;
    fs.SetWriteLimit(10);
    TextWriter full(fs.Create("FULL"));
    // Both calls stand inside the check because buffering decides whether the limit is met while
    // writing or at Close.
    EXPECT_THROW(
        {
            full.WriteLine(std::string(200000, 'a'));
            full.Close();
        },
        IoError);

    MemoryFileSystem closing;
    closing.SetCloseFails(true);
    TextWriter writer(closing.Create("OUT"));
    writer.WriteLine("x");
    // A close that fails is reported by the result and not by an exception, so a caller has to
    // look at it.
    EXPECT_FALSE(writer.Close());
}

}  // namespace
}  // namespace vexa

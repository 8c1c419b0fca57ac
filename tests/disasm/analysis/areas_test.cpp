// The program-area analysis: the indexed analysis against a plain model that
// walks the landmark list for every landmark, on generated programs; and the
// cases of the analysis through whole runs.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/disasm/decode_line.h"
#include "disasm/fatal_error.h"
#include "disasm/pass_driver.h"

namespace vexa::disasm::testing {
namespace {

// A landmark as the model sees it. For a transfer, from is the address of the instruction and
// value its target. For a path end, value is the address just behind the ending instruction: a
// return at 0 has the value 1.
struct ModelEntry {
    std::uint32_t value;
    std::uint8_t kind;
    std::uint16_t from;
    bool followed = false;
};

// A stretch of addresses from start up to but not including end. Areas are chained by index and
// not by pointer, because the vector that holds them moves its elements when it grows.
struct ModelArea {
    std::uint32_t start, end;
    bool isProgram;
    int next = -1;
};

// The analysis as plain walks over the lists.
struct Model {
    std::vector<ModelEntry> list;
    std::uint32_t startAddress = 0, endAddress = 0;
    std::vector<ModelArea> areas;
    int first = -1, current = -1;
    // Collects the progress text that the real analysis prints, so the order of the steps is
    // compared as well as the resulting areas.
    std::string letters;
    bool overflow = false;

    // Finds the next landmark at or after a, and returns its index or -1 when none is left. Path
    // ends are ordered by the address behind them, transfers by their own address. A transfer is
    // handed out once, which is what makes the analysis end.
    int NextEvent(std::uint32_t a) {
        for (;;) {
            int best = -1, nearest = -1;
            std::uint32_t bestKey = 0;
            for (int i = 0; i < static_cast<int>(list.size()); ++i) {
                const ModelEntry& e = list[static_cast<std::size_t>(i)];
                std::uint32_t key = 0;
                if ((e.kind & KindPathEnd) != 0) {
                    if (!(e.from >= a && e.value >= a)) continue;
                    key = e.value;
                    if (nearest < 0 || e.value < list[static_cast<std::size_t>(nearest)].value) nearest = i;
                } else if ((e.kind & KindTransfer) != 0) {
                    if (e.followed || e.from < a) continue;
                    key = e.from;
                } else {
                    continue;
                }
                // The strict comparison lets the entry that comes first in the list win a tie, so
                // the order of the list is part of the result.
                if (best < 0 || key < bestKey) {
                    best = i;
                    bestKey = key;
                }
            }
            if (best < 0) return -1;
            ModelEntry& chosen = list[static_cast<std::size_t>(best)];
            // Marked before the check below, so a transfer that is dropped is not found again when
            // the search restarts. On a path end the mark has no effect.
            chosen.followed = true;
            if ((chosen.kind & KindPathEnd) == 0 && nearest >= 0 &&
                chosen.from == list[static_cast<std::size_t>(nearest)].value) {
                bool target = false;
                // A transfer right behind a path end cannot be reached by running into it, so it
                // counts if some transfer leads to it. Otherwise the search goes round again and
                // can return the path end at the same address.
                for (const ModelEntry& e : list) target = target || ((e.kind & KindTransfer) != 0 && e.value == chosen.from);
                if (!target) continue;
            }
            return best;
        }
    }

    int NewArea(std::uint32_t address, bool program = true) {
        // An area starts empty and grows when the walk reaches an event. Adding one may move the
        // others, so a reference from At must not be held across this call.
        areas.push_back({address, address, program});
        return static_cast<int>(areas.size()) - 1;
    }
    ModelArea& At(int i) { return areas[static_cast<std::size_t>(i)]; }

    bool Inside(std::uint32_t address) {
        for (int q = first; q >= 0; q = At(q).next) {
            // The end is outside the area, and an empty area holds nothing. A jump to the address
            // right behind an area therefore starts a new one.
            if (At(q).start <= address && address < At(q).end) return true;
        }
        return false;
    }

    // Links a new area into the chain, which is kept in address order. The caller has made sure
    // that the address lies in no area and not below the start address, so the place is always
    // behind the first area.
    int Insert(std::uint32_t address) {
        int prev = first, q = At(first).next;
        for (;;) {
            if (q < 0 || (address >= At(prev).end && address < At(q).start)) {
                const int added = NewArea(address);
                At(added).next = q;
                At(prev).next = added;
                return added;
            }
            prev = q;
            q = At(q).next;
        }
    }

    // Follows the program from its start, going into each transfer before carrying on behind it,
    // then joins the areas and fills the gaps. For a call at 0 to 5, with returns at 3 and 5, the
    // call saves 0 and opens an area at 5, which ends at 6. Going back to 0, the next event is the
    // end at 4, and the stack is empty. That writes JsEbE and leaves 0 to 4 and 5 to 6.
    void Run() {
        std::uint32_t a = startAddress;
        first = current = NewArea(startAddress);
        std::vector<std::pair<std::uint32_t, int>> stack;
        // Address and area have to be restored together, since the next event sets the end of the
        // current area.
        auto goBack = [&] {
            letters += 'b';
            a = stack.back().first;
            current = stack.back().second;
            stack.pop_back();
        };
        for (;;) {
            const int event = NextEvent(a);
            // No landmark lies ahead, so the area keeps the end it got from its last event.
            if (event < 0) {
                letters += 'T';
                if (stack.empty()) break;
                goBack();
                continue;
            }
            const ModelEntry& e = list[static_cast<std::size_t>(event)];
            if ((e.kind & KindPathEnd) != 0) {
                letters += 'E';
                a = e.value;
                At(current).end = a;
                // The path that began at the start address has ended, so the walk is complete.
                if (stack.empty()) break;
                goBack();
            } else {
                letters += 'J';
                a = e.from;
                // The area reaches just to the transfer for now. After the return the walk resumes
                // at this same address, and the mark set by NextEvent keeps it from taking the
                // transfer again.
                At(current).end = a;
                // The limit is tested before the push, so sixty nested paths fit. The next one has
                // already written its J but gets no s.
                if (stack.size() == 60) {
                    overflow = true;
                    return;
                }
                letters += 's';
                stack.push_back({a, current});
                a = e.value;
                // A target outside the image or in a known area opens nothing. The place just
                // saved is taken back at once, which shows as sb.
                if (a >= startAddress && a < endAddress && !Inside(a)) {
                    current = Insert(a);
                } else {
                    goBack();
                }
            }
        }
        letters += "\nMake Program areas contiguous: ";
        for (bool merged = true; merged;) {
            merged = false;
            for (int prev = first, q = At(first).next; q >= 0; prev = q, q = At(q).next) {
                // Areas that touch are joined too: 0 to 4 and 4 to 5 become 0 to 5 with one full
                // stop written. The scan then starts over from the first area, and the joined area
                // stays in the vector but out of the chain.
                if (At(prev).end >= At(q).start) {
                    letters += '.';
                    At(prev).end = At(q).end;
                    At(prev).next = At(q).next;
                    merged = true;
                    break;
                }
            }
        }
        letters += "\nAdd Data areas: ";
        int prev = first;
        for (;;) {
            // Gaps become data areas: with program at 0 to 4 and 5 to 6, data covers 4 to 5. The
            // step at the bottom then moves onto the new data area, which ends where the next
            // program area starts, so the gap is not filled twice. Behind the last area the data
            // runs to the end of the image.
            const int q = At(prev).next;
            if (q < 0) {
                if (At(prev).end < endAddress) {
                    letters += 'D';
                    const int data = NewArea(At(prev).end, false);
                    At(data).end = endAddress;
                    At(prev).next = data;
                }
                break;
            }
            if (At(prev).end < At(q).start) {
                letters += 'D';
                const int data = NewArea(At(prev).end, false);
                At(data).end = At(q).start;
                At(data).next = q;
                At(prev).next = data;
            }
            prev = At(prev).next;
        }
    }

    std::string AreaList() {
        std::ostringstream text;
        // The format must stay the same as that built from the real areas in the test below, as
        // the two are compared as text.
        text << std::hex << std::uppercase;
        for (int q = first; q >= 0; q = At(q).next) text << At(q).start << "-" << At(q).end << (At(q).isProgram ? "P " : "D ");
        return text.str();
    }
};

// A program of random instructions whose targets mostly lie in the image.
// With `deep`, calls far outnumber returns, so nested paths grow deep.
std::string GeneratedProgram(std::mt19937& random, std::uint32_t start, std::size_t size, bool deep) {
    std::string image;
    auto target = [&] {
        // Targets run from 20 below the start to 19 behind the end, so some transfers leave the
        // image. A value below zero wraps, and the two address bytes taken from it keep its lower
        // 16 bits.
        return static_cast<std::uint32_t>(start + random() % (size + 40)) - 20;
    };
    while (image.size() < size) {
        // The value 75 falls in the branch that emits a call, so a deep program has a call for at
        // least half of its instructions.
        const unsigned pick = deep && random() % 2 == 0 ? 75 : random() % 100;
        const std::uint32_t t = target();
        const char low = static_cast<char>(t & 0xFF), high = static_cast<char>((t >> 8) & 0xFF);
        if (pick < 30) image += '\x00';
        else if (pick < 45) image += std::string{'\x3E', static_cast<char>(random())};
        else if (pick < 52) image += std::string{'\x21', low, high};
        else if (pick < 62) image += '\xC9';
        else if (pick < 65) image += '\xD8';
        else if (pick < 72) image += std::string{'\xC3', low, high};
        else if (pick < 80) image += std::string{'\xCD', low, high};
        else if (pick < 85) image += std::string{'\xCA', low, high};
        else if (pick < 91) image += std::string{'\x18', static_cast<char>(random() % 64 - 32)};
        else if (pick < 96) image += std::string{'\x20', static_cast<char>(random() % 64 - 32)};
        else if (pick < 98) image += std::string{'\x10', static_cast<char>(random() % 64 - 32)};
        else image += '\xE9';
    }
    // Cuts off what the last instruction has too much, so an image may end in the middle of an
    // instruction.
    image.resize(size);
    return image;
}

TEST(Areas, IndexedAnalysisMatchesTheWalkingModel) {
    // The fixed seed gives the same programs on every run, so a round number in a failure message
    // is enough to find the program again.
    std::mt19937 random(3);
    int completed = 0, overflowed = 0;
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = 20 + random() % 1500;
        // Some end at the top of memory, some run past it (their addresses
        // wrap, so the landmarks do not come in the order of their places).
        std::uint32_t start = random() % 0x4000;
        // With a size of 100 the first kind starts at 16'FF9C and ends exactly at the top, while
        // the second starts 50 bytes below the top and runs 50 past it.
        if (round % 7 == 0) start = static_cast<std::uint32_t>(0x10000 - size);
        if (round % 7 == 1) start = static_cast<std::uint32_t>(0x10000 - size / 2);
        const std::string image = GeneratedProgram(random, start, size, round % 3 == 0);

        std::istringstream in;
        std::ostringstream out;
        Console console(in, out);
        MemoryFileSystem files;
        files.AddFile("PROG.BIN", image);
        // The first pass is called directly, without the dialogue of a whole run. That lets images
        // past the top of memory reach the analysis, which a whole run refuses.
        DisassemblyRun run(console, files);
        run.options.startAddress = static_cast<std::uint16_t>(start);
        run.inputName = "PROG.BIN";
        run.reader.Open(files.OpenRead("PROG.BIN"));

        Model model;
        model.startAddress = start;
        // An end exactly at the top stays 16'10000, because as 0 it would lie below the start. An
        // end past the top is cut to 16 bits: 16'10032 becomes 16'32.
        model.endAddress = start + size == 0x10000 ? 0x10000 : (start + size) & 0xFFFF;
        bool fatal = false;
        try {
            RunFirstPass(run);
        } catch (const FatalStop& stop) {
            // Running out of stack is the one fatal stop accepted here, and the model must report
            // it for the same program.
            EXPECT_EQ(stop.Code(), FatalCode::AnalyzeStackOverflow);
            fatal = true;
        }
        // The model takes its landmarks from the real run, in the order of the list. So the
        // comparison covers the analysis but not the decoding that found the landmarks.
        for (int e = run.symbols.First(SymbolClass::Address); e != kNoEntry; e = run.symbols.Entry(e).next) {
            const SymbolEntry& entry = run.symbols.Entry(e);
            model.list.push_back({entry.value, entry.kind, entry.fromAddress});
        }
        ASSERT_EQ(run.image.end, model.endAddress);
        model.Run();
        ASSERT_EQ(fatal, model.overflow) << "round " << round;
        const std::string heading = "\nFind Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)\n";
        const std::string written = out.str();
        // When the heading is missing, find gives a position past the text and substr would throw.
        // The minimum turns that into an empty text, and the check fails with its round number.
        ASSERT_EQ(written.substr(std::min(written.find(heading), written.size())), heading + model.letters) << "round " << round;
        if (fatal) {
            // The walk was broken off, so there are no finished areas to compare. The letters up
            // to that point have been checked.
            ++overflowed;
            continue;
        }
        ++completed;
        std::ostringstream real;
        real << std::hex << std::uppercase;
        for (const Area& area : run.areas.Areas()) {
            real << area.start << "-" << area.end << (area.isProgram ? "P " : "D ");
        }
        ASSERT_EQ(real.str(), model.AreaList()) << "round " << round;
    }
    // Both outcomes are exercised.
    EXPECT_GT(completed, 50);
    EXPECT_GT(overflowed, 5);
}

}  // namespace
}  // namespace vexa::disasm::testing

namespace vexa::disasm::testing {
namespace {

using S = std::string;

const std::string kHeading = "\nFind Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)\n";

// The console from the analysis heading to the start of the second pass.
std::string AnalysisConsole(const RunResult& result) {
    const std::size_t from = result.console.find(kHeading);
    if (from == std::string::npos) return "(no analysis)";
    // A run that stops in the analysis prints no second pass, so the text then goes on to the end
    // and includes the fatal message.
    const std::size_t to = result.console.find("2nd pass", from);
    return result.console.substr(from + kHeading.size(), to == std::string::npos ? std::string::npos : to - from - kHeading.size());
}

// The program and data lines of the output, label lines included, without
// the header and the symbol list.
std::vector<std::string> Body(const RunResult& result) {
    std::vector<std::string> body;
    int empties = 0;
    for (const std::string& line : Lines(result.output)) {
        if (line.empty()) {
            // The body lies between the third and the fourth empty line of the output. Another
            // empty line in the header would shift what the tests see.
            if (++empties > 3) break;
            continue;
        }
        if (empties == 3) body.push_back(line);
    }
    return body;
}

struct AreaCase {
    const char* title;
    std::string image;
    const char* analysis;
    std::vector<std::string> body;
};

TEST(Areas, PathsThroughWholeRuns) {
    // The lengths are given because the images hold zero bytes, at which a plain string literal
    // would be cut off. The expected letters end with the data step, so a D at the end means that
    // bytes were left over as data.
    const AreaCase cases[] = {
        {"an unconditional return first", S("\xC9\x00\x03\x04", 4), "E\nMake Program areas contiguous: \nAdd Data areas: D\n",
         {"\tRET", "\t.8\t16'0,16'3,16'4"}},
        {"a call behind the caller's path end", S("\xCD\x05\x00\xC9\x00\xC9", 6),
         "JsEbE\nMake Program areas contiguous: \nAdd Data areas: D\n",
         {"\tCALL\t16^A_5", "\tRET", "\t.FILL.8\t16'1,16'0", "A_5:", "\tRET"}},
        {"a call right behind the caller's path end", S("\xCD\x04\x00\xC9\xC9", 5),
         "JsEbE\nMake Program areas contiguous: .\nAdd Data areas: \n", {"\tCALL\t16^A_4", "\tRET", "A_4:", "\tRET"}},
        {"a jump back into an area", S("\x00\x00\xC2\x00\x00\xC9", 6), "JsbE\nMake Program areas contiguous: \nAdd Data areas: \n",
         {"A_0:", "\tNOP", "\tNOP", "\tJUMP,NE\t16^A_0", "\tRET"}},
        {"a jump outside the image", S("\xC2\x00\x10\xC9", 4), "JsbE\nMake Program areas contiguous: \nAdd Data areas: \n",
         {"\tJUMP,NE\t16^A_1000", "\tRET"}},
        {"a path into the end of the image", S("\x00\x00\x00", 3), "E\nMake Program areas contiguous: \nAdd Data areas: \n",
         {"\tNOP", "\tNOP", "\tNOP"}},
        {"a transfer right behind a path end is dropped", S("\xC9\xC3\x00\x00", 4),
         "E\nMake Program areas contiguous: \nAdd Data areas: D\n", {"A_0:", "\tRET", "\t.8\t16'C3,16'0,16'0"}},
        // At 2 the jump follows the return at 1 but is itself a jump target
        // (from 5): taken. At 5 the jump follows the jump at 2 and nothing
        // jumps to it: dropped, and the path ends.
        {"unless the jumping instruction is a jump target", S("\x00\xC9\xC3\x00\x00\xC3\x02\x00", 8),
         "JsbE\nMake Program areas contiguous: \nAdd Data areas: D\n",
         {"A_0:", "\tNOP", "\tRET", "A_2:", "\tJUMP\t16^A_0", "\t.8\t16'C3,16'2,16'0"}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The third answer is the start address. It is left empty here, and the labels show the
        // image starting at 0.
        const RunResult result = RunImage("PROG", c.image, "Z\n8\n\nN\nY\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(AnalysisConsole(result), c.analysis);
        EXPECT_EQ(Body(result), c.body);
    }
}

TEST(Areas, JumpIntoTheMiddleOfAnInstruction) {
    // The first pass reads 21 3E 32 as one instruction; the jump to its last
    // byte starts an area there, and the second pass finds a new variable.
    const RunResult result = RunImage("PROG", S("\xC3\x05\x00\x21\x3E\x32\x00\x80\xC9", 9), "Z\n8\n\nN\nY\n");
    // The jump at 0 ends its path at 3 and opens an area at 5. The bytes at 3 and 4 belong to
    // neither, although the first pass read them as the start of an instruction, so they come out
    // as data.
    EXPECT_EQ(AnalysisConsole(result), "JsEbE\nMake Program areas contiguous: \nAdd Data areas: D\n");
    EXPECT_EQ(Body(result), (std::vector<std::string>{"\tJUMP\t16^A_5", "\t.ASCII\t\"!>\"", "A_5:", "\tMOVE\tA,V_8000",
                                                       "\tRET"}));
    EXPECT_NE(result.console.find("\n2nd pass\n\nNew symbol in 2nd pass: 16'8000\n\nLines/Symbols: 4/5\n"), std::string::npos)
        << result.console;
    // The variable lies outside the image, so it is declared after a location line of its own with
    // one byte reserved.
    EXPECT_NE(result.output.find("\t.LOC\t16'8000\r\nV_8000:\t.BLK.8\t1\r\n"), std::string::npos);
}

TEST(Areas, SixtyOneNestedCallsOverflowTheStack) {
    std::string image;
    // Call k stands at 3(k-1) and goes to 3k, where the next call stands, so no path ends before
    // the last one. The highest target, 183, still fits the low address byte.
    for (int k = 1; k <= 61; ++k) image += {'\xCD', static_cast<char>(3 * k), '\x00'};
    image += '\xC9';
    const RunResult result = RunImage("PROG", image, "Z\n8\n\nN\nY\n");
    std::string letters;
    for (int k = 0; k < 60; ++k) letters += "Js";
    EXPECT_EQ(AnalysisConsole(result), letters + "J\nFATAL: Analyze stack overflow\n");
    EXPECT_EQ(result.status, kExitFatal);
    // Sixty are fine.
    image.erase(image.size() - 4, 3);
    const RunResult sixty = RunImage("PROG", image, "Z\n8\n\nN\nY\n");
    EXPECT_EQ(sixty.status, 0);
    EXPECT_EQ(sixty.console.find("FATAL"), std::string::npos);
}

TEST(Areas, ImageEndingAtTheTopDisassemblesCompletely) {
    // The largest image there is: its end, 16'10000, does not fit in 16 bits. With one line for
    // each byte, the count shows that nothing was lost at the top.
    const RunResult full = RunImage("PROG", std::string(65536, '\0'), "Z\n8\n\nN\nY\n");
    EXPECT_EQ(AnalysisConsole(full), "E\nMake Program areas contiguous: \nAdd Data areas: \n");
    EXPECT_EQ(full.status, 0);
    EXPECT_NE(full.console.find("Lines/Symbols: 65536/1\n"), std::string::npos);

    // A return at 16'FFF0 leaves data up to the top of memory.
    const RunResult rom = RunImage("PROG", "\xC9" + std::string(15, '\xFF'), "Z\n8\n16'FFF0\nN\nY\n");
    EXPECT_EQ(AnalysisConsole(rom), "E\nMake Program areas contiguous: \nAdd Data areas: D\n");
    // The fifteen equal bytes behind the return come out as two fills, of eight and of seven.
    EXPECT_EQ(Body(rom), (std::vector<std::string>{"\tRET", "\t.FILL.8\t16'8,16'FF", "\t.FILL.8\t16'7,16'FF"}));
    EXPECT_EQ(rom.status, 0);
}

// From 16'FFF0 there is room for sixteen bytes, and the image has 32.
TEST(Areas, AnImageThatWouldWrapIsRefusedBeforeTheAnalysis) {
    // Past the top its addresses would wrap: its end would lie below its
    // start, and no area could cover it.
    const RunResult result = RunImage("PROG", std::string(32, '\0'), "Z\n8\n16'FFF0\nN\nY\n");
    EXPECT_EQ(result.console.find("Find Program areas"), std::string::npos) << result.console;
    EXPECT_NE(result.console.find("\nFATAL: PROG.BIN runs past 16'FFFF"), std::string::npos) << result.console;
    EXPECT_EQ(result.status, kExitFatal);
}

}  // namespace
}  // namespace vexa::disasm::testing

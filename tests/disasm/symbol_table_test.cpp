// The symbol table: list order, uniqueness, label texts and label lines.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "disasm/line_output.h"
#include "disasm/symbol_table.h"
#include "test_support.h"

namespace vexa::disasm::testing {
namespace {

class SymbolTableTest : public ::testing::Test {
protected:
    SymbolTableTest() : console(in, out), run(console, files) {
        CreateSymbolTable(run);
        files.AddFile("OUT", "");
        run.output = std::make_unique<TextWriter>(files.Create("OUT"));
    }

    std::string Reference(std::uint32_t value, int width, std::uint8_t kind, SymbolClass cls, std::uint16_t from = 0) {
        run.line.lineAddress = from;
        return ReferenceSymbol(run, value, width, kind, 0, cls).Str();
    }

    // The address list as "value/fromAddress" items.
    std::string AddressOrder() {
        std::string order;
        for (int e = run.symbols.First(SymbolClass::Address); e != kNoEntry; e = run.symbols.Entry(e).next) {
            const SymbolEntry& entry = run.symbols.Entry(e);
            std::ostringstream item;
            item << std::hex << std::uppercase << entry.value << "/" << entry.fromAddress << " ";
            order += item.str();
        }
        return order;
    }

    std::string Output() {
        run.output->Flush();
        return files.Contents("OUT");
    }

    std::istringstream in;
    std::ostringstream out;
    Console console;
    MemoryFileSystem files;
    RunContext run;
};

TEST_F(SymbolTableTest, NewVariantGoesInFrontOfItsValueUnlessTheyBeginTheList) {
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x10);
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x20);
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x30);
    EXPECT_EQ(AddressOrder(), "200/10 200/30 200/20 ");
    Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x50);
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x40);
    Reference(0x300, 16, KindTransfer, SymbolClass::Address, 0x60);
    Reference(0x250, 16, KindTransfer, SymbolClass::Address, 0x70);
    EXPECT_EQ(AddressOrder(), "100/50 200/40 200/10 200/30 200/20 250/70 300/60 ");
    EXPECT_EQ(run.symbols.symbolCount, 7);
}

// The list as the plain walk from the head builds it, for comparison.
struct WalkModel {
    struct Item {
        std::uint32_t value;
        int width, kind, from;
    };
    std::vector<Item> list;
    int count = 0;

    void Reference(std::uint32_t value, int width, int kind, int from) {
        if (list.empty()) {
            list.push_back({value, width, kind, from});
            ++count;
            return;
        }
        std::size_t at = 0, previous = 0;
        while (value > list[at].value && at + 1 < list.size()) {
            previous = at;
            ++at;
        }
        if (list[at].value == value) {
            for (std::size_t k = at; k < list.size() && list[k].value == value; ++k) {
                const Item& item = list[k];
                if (item.width == width && item.kind == kind && ((kind & KindTransfer) == 0 || item.from == from)) return;
            }
            list.insert(list.begin() + static_cast<long>(previous) + 1, {value, width, kind, from});
        } else if (list[at].value > value) {
            list.insert(list.begin() + static_cast<long>(at), {value, width, kind, from});
        } else {
            list.push_back({value, width, kind, from});
        }
        ++count;
    }
};

TEST_F(SymbolTableTest, OrderMatchesTheWalkFromTheHead) {
    std::mt19937 random(7);
    WalkModel model;
    const std::uint8_t kinds[] = {KindImmediate, KindTransfer, KindVariable, KindPathEnd};
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t value = random() % 40 + (random() % 8 == 0 ? 65490 : 0);
        const int width = random() % 2 == 0 ? 8 : 16;
        const std::uint8_t kind = kinds[random() % 4];
        const int from = static_cast<int>(random() % 6);
        model.Reference(value, width, kind, from);
        Reference(value, width, kind, SymbolClass::Address, static_cast<std::uint16_t>(from));
    }
    std::string expected;
    for (const auto& item : model.list) {
        std::ostringstream text;
        text << std::hex << std::uppercase << item.value << "/" << item.from << " ";
        expected += text.str();
    }
    EXPECT_EQ(AddressOrder(), expected);
    EXPECT_EQ(run.symbols.symbolCount, model.count);
}

TEST_F(SymbolTableTest, Uniqueness) {
    // Two jumps to one target: two entries with the same text.
    EXPECT_EQ(Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x10), "A_100");
    EXPECT_EQ(Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x20), "A_100");
    EXPECT_EQ(run.symbols.symbolCount, 2);
    // Byte and word access: two "V_" entries.
    EXPECT_EQ(Reference(0x8000, 8, KindVariable, SymbolClass::Address), "V_8000");
    EXPECT_EQ(Reference(0x8000, 16, KindVariable, SymbolClass::Address), "V_8000");
    EXPECT_EQ(run.symbols.symbolCount, 4);
    // Bit number 3 and immediate 3 share one entry, kept as created.
    EXPECT_EQ(Reference(3, 3, 0, SymbolClass::Immediate), "I_3");
    EXPECT_EQ(Reference(3, 8, 0, SymbolClass::Immediate), "I_3");
    EXPECT_EQ(run.symbols.Entry(run.symbols.currentEntry).width, 3);
    EXPECT_EQ(run.symbols.symbolCount, 5);

    // The same lines again in the second pass: found, marked, no warning.
    run.options.secondPass = true;
    Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x10);
    EXPECT_EQ(run.symbols.Entry(run.symbols.currentEntry).marks, MarkTransferUsed | MarkUsed);
    Reference(3, 8, 0, SymbolClass::Immediate);
    EXPECT_EQ(run.symbols.Entry(run.symbols.currentEntry).marks, MarkUsed);
    EXPECT_EQ(run.symbols.symbolCount, 5);
    EXPECT_EQ(out.str(), "");
    // A new one warns, with four digits.
    Reference(0x1A0, 16, KindTransfer, SymbolClass::Address, 0x30);
    EXPECT_EQ(out.str(), "\nNew symbol in 2nd pass: 16'01A0\n");
    EXPECT_EQ(run.symbols.symbolCount, 6);
}

TEST_F(SymbolTableTest, LabelTexts) {
    EXPECT_EQ(Reference(0, 8, 0, SymbolClass::Immediate), "I_0");
    EXPECT_EQ(Reference(0x100, 16, KindTransfer, SymbolClass::Address), "A_100");
    EXPECT_EQ(Reference(0, 16, KindTransfer, SymbolClass::Address), "A_0");
    EXPECT_EQ(Reference(0x34, 8, KindVariable, SymbolClass::Address), "V_34");
    EXPECT_EQ(Reference(0x1234, 8, KindVariable, SymbolClass::Address), "V_1234");
    EXPECT_EQ(Reference(0x12, 16, KindImmediate, SymbolClass::Address), "I_12");
    EXPECT_EQ(Reference(0xFE, 8, 0, SymbolClass::Port), "P_FE");
    EXPECT_EQ(Reference(0xF0, 8, 0, SymbolClass::Offset), "O_F0");
    EXPECT_EQ(Reference(0x5, 8, 0, SymbolClass::Spare), "B_5");
    EXPECT_EQ(run.hexText, "5");
}

TEST_F(SymbolTableTest, DebuggerModeWritesNumbers) {
    run.options.debuggerMode = true;
    CreateScratchEntry(run);
    EXPECT_EQ(Reference(0xFF, 8, 0, SymbolClass::Offset), "(-16'1)");
    EXPECT_EQ(Reference(0x80, 8, 0, SymbolClass::Offset), "(-16'80)");
    EXPECT_EQ(Reference(0x7F, 8, 0, SymbolClass::Offset), "16'7F");
    EXPECT_EQ(Reference(0x05, 8, 0, SymbolClass::Offset), "16'5");
    EXPECT_EQ(Reference(0xC000, 16, KindTransfer, SymbolClass::Address), "16'C000");
    EXPECT_EQ(Reference(0xF0, 8, 0, SymbolClass::Immediate), "16'F0");
    EXPECT_EQ(run.symbols.symbolCount, 0);
    EXPECT_EQ(run.symbols.First(SymbolClass::Address), kNoEntry);
}

TEST_F(SymbolTableTest, UnknownClassIsFatal) {
    try {
        Reference(1, 8, 0, static_cast<SymbolClass>(5));
        FAIL() << "no fatal error";
    } catch (const FatalStop& stop) {
        EXPECT_EQ(stop.Code(), kUnknownSymbolTable);
        EXPECT_EQ(FatalMessage(run, stop.Code()), "Unknown symbol table");
    }
}

TEST_F(SymbolTableTest, LabelLinesTakeTheFirstQualifyingEntryAndNeverGoBack) {
    Reference(0x100, 16, KindVariable, SymbolClass::Address, 0x10);
    Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x10);
    Reference(0x100, 16, KindImmediate, SymbolClass::Address, 0x20);
    Reference(0x104, 16, KindTransfer, SymbolClass::Address, 0x20);
    // The entries of 16'100 begin the list, so the immediate went directly
    // after the first of them, in front of the transfer; it becomes a "T_".
    for (int e = run.symbols.First(SymbolClass::Address); e != kNoEntry; e = run.symbols.Entry(e).next) {
        if (run.symbols.Entry(e).kind == KindImmediate) run.symbols.Entry(e).marks |= MarkInImage;
    }
    run.options.secondPass = true;
    run.symbols.labelCursor = run.symbols.Head(SymbolClass::Address);
    run.reader.currentAddress = 0x100;
    EXPECT_TRUE(HasLabelAt(run, false));
    WriteLabelLine(run, true);
    run.reader.currentAddress = 0x102;
    EXPECT_FALSE(HasLabelAt(run, true));
    WriteLabelLine(run, true);
    // A target created now in front of the cursor is never visited.
    run.line.lineAddress = 0x30;
    ReferenceSymbol(run, 0x101, 16, KindTransfer, 0, SymbolClass::Address);
    run.reader.currentAddress = 0x104;
    EXPECT_FALSE(HasLabelAt(run, false));
    WriteLabelLine(run, false);
    WriteLabelLine(run, true);
    EXPECT_EQ(Output(), "T_100:\r\nA_104:\r\n");
}

}  // namespace
}  // namespace vexa::disasm::testing

// The symbol table: list order, uniqueness, label texts and label lines.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "decode_line.h"
#include "disasm/instruction_line.h"
#include "disasm/labels.h"
#include "disasm/symbol_table.h"

namespace vexa::disasm::testing {
namespace {

// Every test gets a new table, console and pair of streams. Tests move from the first pass to the
// second by assigning `pass` midway, which leaves the entries collected so far in place.
class SymbolTableTest : public ::testing::Test {
protected:
    SymbolTableTest() : console(in, out) {}

    // Records a reference as an instruction at `from` does, and returns its label text.
    std::string Reference(std::uint32_t value, int width, std::uint8_t kind, SymbolClass cls, std::uint16_t from = 0) {
        // A new recorder for each reference picks up the present style and pass, so what carries
        // over between references is held in the table.
        SymbolRecorder recorder(table, console, style, pass);
        const Label label = recorder.Record({value, static_cast<std::uint8_t>(width), kind, cls}, from);
        // Copied into a string, since the label that the view looks into is gone when the function
        // returns.
        lastDigits = std::string(label.digits.View());
        return std::string(label.prefix) + lastDigits + std::string(label.closing);
    }

    // The entry that the last reference found or created.
    const SymbolEntry& Last(std::uint32_t value, int width, std::uint8_t kind, SymbolClass cls, std::uint16_t from = 0) {
        // The lookup uses the full key and the result is not compared with kNoEntry, so call this
        // only for a reference already recorded with the same source address.
        return table.Entry(table.Find(cls, value, static_cast<std::uint8_t>(width), kind, from));
    }

    // The address list as "value/fromAddress" items.
    std::string AddressOrder() {
        std::string order;
        for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
            const SymbolEntry& entry = table.Entry(e);
            std::ostringstream item;
            // std::hex stays in force for the second number too: value 0x200 referenced from 0x10
            // gives "200/10 ".
            item << std::hex << std::uppercase << entry.value << "/" << entry.fromAddress << " ";
            order += item.str();
        }
        return order;
    }

    std::istringstream in;
    std::ostringstream out;
    // Declared after the two streams because members are constructed in order of declaration;
    // placed above them it would be given streams that do not exist yet.
    Console console;
    SymbolTable table;
    LabelStyle style = LabelStyle::Symbolic;
    Pass pass = Pass::First;
    std::string lastDigits;
};

TEST_F(SymbolTableTest, NewVariantGoesInFrontOfItsValueUnlessTheyBeginTheList) {
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x10);
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x20);
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x30);
    // While 0x200 begins the list, a new variant goes in directly behind the first entry. So 10
    // stays in front, 20 follows it, and 30 then goes between them.
    EXPECT_EQ(AddressOrder(), "200/10 200/30 200/20 ");
    Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x50);
    Reference(0x200, 16, KindTransfer, SymbolClass::Address, 0x40);
    Reference(0x300, 16, KindTransfer, SymbolClass::Address, 0x60);
    Reference(0x250, 16, KindTransfer, SymbolClass::Address, 0x70);
    // With 0x100 now in front, 0x200 no longer begins the list and its new variant 40 goes before
    // all the others of that value. 0x300 is appended, and 0x250 goes in before it.
    EXPECT_EQ(AddressOrder(), "100/50 200/40 200/10 200/30 200/20 250/70 300/60 ");
    EXPECT_EQ(table.SymbolCount(), 7);
}

// The list as the plain walk from the head builds it, for comparison.
struct WalkModel {
    struct Item {
        std::uint32_t value;
        int width, kind, from;
    };
    std::vector<Item> list;
    int count = 0;

    // Takes the same references as the table and repeats its rules on a plain vector, where each
    // position can be followed by hand.
    void Reference(std::uint32_t value, int width, int kind, int from) {
        // Handled apart because the walk below reads list[at] before testing anything.
        if (list.empty()) {
            list.push_back({value, width, kind, from});
            ++count;
            return;
        }
        // `previous` trails one item behind `at`, except when no step is taken: then both stay 0,
        // and that is what makes the head of the list a special case.
        std::size_t at = 0, previous = 0;
        // The walk stops on the last item at the latest, so the item reached may be equal, larger
        // or still smaller than the value. The three branches below cover these outcomes.
        while (value > list[at].value && at + 1 < list.size()) {
            previous = at;
            ++at;
        }
        if (list[at].value == value) {
            for (std::size_t k = at; k < list.size() && list[k].value == value; ++k) {
                const Item& item = list[k];
                // The source address tells entries apart only for transfers: two jumps to one
                // target are two entries, but two loads of one variable with equal width are one.
                if (item.width == width && item.kind == kind && ((kind & KindTransfer) == 0 || item.from == from)) return;
            }
            // After at least one step, previous + 1 equals `at`, so the item goes in front of its
            // value. At the head it is 1, so the item goes behind the first one.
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
    // The fixed seed makes the references repeat from run to run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    WalkModel model;
    const std::uint8_t kinds[] = {KindImmediate, KindTransfer, KindVariable, KindPathEnd};
    for (int i = 0; i < 3000; ++i) {
        // Just 40 low values, with about one in eight moved up to 65490 through 65529, so 3000
        // references produce many duplicates and variants at both ends of the 16-bit range.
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
    // The order text shows neither width nor kind, so the counts are compared as well.
    EXPECT_EQ(table.SymbolCount(), model.count);
}

// The indexes hold entry numbers in two bytes until there are more entries
// than that holds (76,800 here: transfers to 300 places from 256 places
// each), then in four: every entry is still found, so is the first entry of
// every value, and the second pass finds them all again.
TEST_F(SymbolTableTest, EveryEntryIsFoundPastTheNumbersTwoBytesHold) {
    constexpr std::uint32_t kTargets = 300;
    constexpr std::uint32_t kSources = 256;
    // The targets lie 217 apart and the largest is 299 * 217 = 64883, below 0x10000. All 300 are
    // therefore distinct, which the expected number of entries depends on.
    const auto target = [](std::uint32_t t) { return t * 0xD9 % 0x10000; };
    for (std::uint32_t from = 0; from < kSources; ++from) {
        for (std::uint32_t t = 0; t < kTargets; ++t) {
            // The largest source is 255 * 0x100 = 0xFF00, so the cast loses nothing and each pair
            // of target and source is a key of its own.
            Reference(target(t), 16, KindTransfer, SymbolClass::Address, static_cast<std::uint16_t>(from * 0x100));
        }
    }
    ASSERT_EQ(table.SymbolCount(), kTargets * kSources);
    // Guards the purpose of the test: with fewer entries the wider numbers would never come into
    // use and the checks below would prove nothing about them.
    ASSERT_GT(table.EntryCount(), 0xFFFF);
    for (std::uint32_t from = 0; from < kSources; ++from) {
        for (std::uint32_t t = 0; t < kTargets; ++t) {
            const int e = table.Find(SymbolClass::Address, target(t), 16, KindTransfer, static_cast<std::uint16_t>(from * 0x100));
            ASSERT_NE(e, kNoEntry) << t << " from " << from;
            EXPECT_EQ(table.Entry(e).value, target(t));
            EXPECT_EQ(table.Entry(e).fromAddress, from * 0x100);
        }
    }
    std::uint32_t values = 0;
    // Signed and wider than a value, so that -1 lies below every value and target 0 counts as new.
    std::int64_t previous = -1;
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        const std::uint32_t value = table.Entry(e).value;
        ASSERT_GE(static_cast<std::int64_t>(value), previous);
        if (value == previous) continue;
        // Reached once per value, at the first of its 256 entries in list order. The index must
        // name that same entry, not just some entry of the value.
        EXPECT_EQ(table.FirstAt(SymbolClass::Address, value), e) << value;
        previous = value;
        ++values;
    }
    EXPECT_EQ(values, kTargets);
    pass = Pass::Second;
    for (std::uint32_t t = 0; t < kTargets; ++t) {
        // 0x4200 is 0x42 * 0x100, one of the sources of the first pass, so nothing may be added
        // and no warning written.
        Reference(target(t), 16, KindTransfer, SymbolClass::Address, 0x4200);
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(table.SymbolCount(), kTargets * kSources);
}

TEST_F(SymbolTableTest, Uniqueness) {
    // Two jumps to one target: two entries with the same text.
    EXPECT_EQ(Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x10), "A_100");
    EXPECT_EQ(Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x20), "A_100");
    EXPECT_EQ(table.SymbolCount(), 2);
    // Byte and word access: two "V_" entries.
    EXPECT_EQ(Reference(0x8000, 8, KindVariable, SymbolClass::Address), "V_8000");
    EXPECT_EQ(Reference(0x8000, 16, KindVariable, SymbolClass::Address), "V_8000");
    EXPECT_EQ(table.SymbolCount(), 4);
    // Bit number 3 and immediate 3 share one entry, kept as created.
    EXPECT_EQ(Reference(3, 3, 0, SymbolClass::Immediate), "I_3");
    EXPECT_EQ(Reference(3, 8, 0, SymbolClass::Immediate), "I_3");
    // The second reference had width 8, yet the entry keeps the 3 it was created with.
    EXPECT_EQ(Last(3, 3, 0, SymbolClass::Immediate).width, 3);
    EXPECT_EQ(table.SymbolCount(), 5);

    // The same lines again in the second pass: found, marked, no warning.
    pass = Pass::Second;
    Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x10);
    // The marks are compared exactly: a transfer gets both marks in the second pass, while the
    // immediate below gets just MarkUsed.
    EXPECT_EQ(Last(0x100, 16, KindTransfer, SymbolClass::Address, 0x10).marks, MarkTransferUsed | MarkUsed);
    Reference(3, 8, 0, SymbolClass::Immediate);
    EXPECT_EQ(Last(3, 3, 0, SymbolClass::Immediate).marks, MarkUsed);
    EXPECT_EQ(table.SymbolCount(), 5);
    EXPECT_EQ(out.str(), "");
    // A new one warns, with four digits.
    Reference(0x1A0, 16, KindTransfer, SymbolClass::Address, 0x30);
    // The warning pads to four digits, unlike the label for the same value, which would be A_1A0.
    EXPECT_EQ(out.str(), "\nNew symbol in 2nd pass: 16'01A0\n");
    EXPECT_EQ(table.SymbolCount(), 6);
}

// Within the address class the kind chooses the prefix: A_ for a transfer, V_ for a variable, I_
// for an immediate. The other classes have one prefix each here. Digits are written without
// leading zeros, and zero itself keeps one digit.
TEST_F(SymbolTableTest, LabelTexts) {
    EXPECT_EQ(Reference(0, 8, 0, SymbolClass::Immediate), "I_0");
    EXPECT_EQ(Reference(0x100, 16, KindTransfer, SymbolClass::Address), "A_100");
    EXPECT_EQ(Reference(0, 16, KindTransfer, SymbolClass::Address), "A_0");
    EXPECT_EQ(Reference(0x34, 8, KindVariable, SymbolClass::Address), "V_34");
    EXPECT_EQ(Reference(0x1234, 8, KindVariable, SymbolClass::Address), "V_1234");
    EXPECT_EQ(Reference(0x12, 16, KindImmediate, SymbolClass::Address), "I_12");
    EXPECT_EQ(Reference(0xFE, 8, 0, SymbolClass::Port), "P_FE");
    EXPECT_EQ(Reference(0xF0, 8, 0, SymbolClass::Offset), "O_F0");
    EXPECT_EQ(lastDigits, "F0");
}

TEST_F(SymbolTableTest, DebuggerModeWritesNumbers) {
    style = LabelStyle::Numbers;
    // An offset is read as a signed byte: 0xFF is 0x100 - 0xFF = 1 below zero, 0x80 is the lowest
    // value, and 0x7F is still positive. The same kind of byte as an immediate stays unsigned, as
    // 16'F0 shows further down.
    EXPECT_EQ(Reference(0xFF, 8, 0, SymbolClass::Offset), "(-16'1)");
    EXPECT_EQ(Reference(0x80, 8, 0, SymbolClass::Offset), "(-16'80)");
    EXPECT_EQ(Reference(0x7F, 8, 0, SymbolClass::Offset), "16'7F");
    EXPECT_EQ(Reference(0x05, 8, 0, SymbolClass::Offset), "16'5");
    EXPECT_EQ(Reference(0xC000, 16, KindTransfer, SymbolClass::Address), "16'C000");
    EXPECT_EQ(Reference(0xF0, 8, 0, SymbolClass::Immediate), "16'F0");
    // Numbers need no symbols, so references in this style must leave the table empty.
    EXPECT_EQ(table.SymbolCount(), 0);
    EXPECT_EQ(table.First(SymbolClass::Address), kNoEntry);
}

TEST_F(SymbolTableTest, LabelLinesTakeTheFirstQualifyingEntryAndNeverGoBack) {
    Reference(0x100, 16, KindVariable, SymbolClass::Address, 0x10);
    Reference(0x100, 16, KindTransfer, SymbolClass::Address, 0x10);
    Reference(0x100, 16, KindImmediate, SymbolClass::Address, 0x20);
    Reference(0x104, 16, KindTransfer, SymbolClass::Address, 0x20);
    // The entries of 16'100 begin the list, so the immediate went directly
    // after the first of them, in front of the transfer; it becomes a "T_".
    for (int e = table.First(SymbolClass::Address); e != kNoEntry; e = table.Entry(e).next) {
        if (table.Entry(e).kind == KindImmediate) table.Entry(e).marks |= MarkInImage;
    }
    pass = Pass::Second;
    LabelCursor cursor(table);
    std::string lines;
    const auto labelLine = [&](std::uint32_t address, LabelsFor labels) {
        if (const std::optional<int> entry = cursor.AdvanceTo(address, labels)) {
            const Label label = LabelOf(table.Entry(*entry), SymbolClass::Address, LabelStyle::Symbolic);
            lines += std::string(label.prefix) + std::string(label.digits.View()) + ":\n";
        }
    };
    // Asking does not move the cursor; the label line for the same address is still delivered
    // afterwards.
    EXPECT_TRUE(cursor.HasLabelAt(0x100, LabelsFor::Data));
    // The variable at the head does not qualify and is passed over. The marked immediate comes
    // next and supplies T_100, so the transfer behind it gives no second label for this address.
    labelLine(0x100, LabelsFor::Instructions);
    EXPECT_FALSE(cursor.HasLabelAt(0x102, LabelsFor::Instructions));
    labelLine(0x102, LabelsFor::Instructions);
    // A target created now in front of the cursor is never visited.
    Reference(0x101, 16, KindTransfer, SymbolClass::Address, 0x30);
    // The transfer to 0x104 gives a label before an instruction but not before data. The data
    // request that follows must leave the entry in place, because the instruction request after it
    // still finds it.
    EXPECT_FALSE(cursor.HasLabelAt(0x104, LabelsFor::Data));
    labelLine(0x104, LabelsFor::Data);
    labelLine(0x104, LabelsFor::Instructions);
    EXPECT_EQ(lines, "T_100:\nA_104:\n");
}

}  // namespace
}  // namespace vexa::disasm::testing

// LOAD-dialect statements generated from a model of what each one means (the
// Zilog instruction or the data it stands for), written in the notations the
// dialect has, and translated. The MOVE result is read back independently of
// the translator: the back-translator turns it into the GNU assembler's
// syntax, and it must assemble to the bytes of the statement's meaning. A
// statement holding a malformed number must carry an error mark; a valid one
// must not. The output, read once more, must keep or mark every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "run_helper.h"
#include "tests/support/golden_cases.h"
#include "tests/support/read_again_check.h"
#include "tests/support/vexa_to_zilog.h"
#include "translate/dialect/directive_table.h"
#include "translate/dialect/mnemonic_table.h"
#include "translate/frame/vexa_notation.h"

namespace vexa::dialect {
namespace {

using vexa::testing::Lines;
using vexa::testing::LinesChangedWithoutMark;

// A value as the LOAD source writes it, and as the GNU assembler reads it.
struct Written {
    std::string load;
    std::string zilog;
};

struct Statement {
    std::string load;   // the statement, after a tab
    std::string zilog;  // what it means, in the GNU assembler's syntax
    bool malformed = false;
};

// Numbers that no base reads as they stand: each must be marked, never read
// as some other number. The last ones are MOVE-dialect forms.
const std::vector<std::string> kMalformedNumbers = {
    "1.2", "12.5", "H'F.F", "D'1.5", "D'12.", "B'102", "Q'8", "O'9", "D'1A", "H'", "X'1G", "0FF.", "1A.",
    "LAB1.", "'AB", "'1'", "16'FF", "10'5", "2'101", "8'17", "APC", "\"A\"", "1.AND.2",
};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    long Between(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <typename T>
    const T& Of(const std::vector<T>& items) { return items[static_cast<std::size_t>(Pick(static_cast<int>(items.size())))]; }

    // The next statement gets one malformed number in place of a value.
    void Spoil() { spoil_ = true; }
    // Whether a malformed number went into the statement since the last call.
    bool TakeSpoiled() {
        const bool spoiled = spoiled_;
        spoil_ = spoiled_ = false;
        return spoiled;
    }

    // One number of the value, in one of the dialect's notations.
    Written Number(long value) {
        if (spoil_ && !spoiled_) {
            spoiled_ = true;
            return {Of(kMalformedNumbers), "0"};
        }
        const std::string decimal = std::to_string(value);
        switch (Pick(value >= 32 && value <= 126 ? 10 : 9)) {
            case 0: return {"D'" + decimal, decimal};
            case 1: return {decimal + ".", decimal};
            case 2: return {"H'" + InBase(value, 16), decimal};
            case 3: return {"X'" + Lower(InBase(value, 16)), decimal};
            case 4: return {"Q'" + InBase(value, 8), decimal};
            case 5: return {"O'" + InBase(value, 8), decimal};
            case 6: return {"B'" + InBase(value, 2), decimal};
            case 7:
            case 8: return {decimal, decimal};  // the current base, 10
            default: return {std::string("'") + static_cast<char>(value), decimal};
        }
    }

    // An expression of a value between lo and hi: a number, or two values
    // joined by an operator (a joined part in parentheses, so that no order
    // of operations is assumed).
    Written Value(long lo, long hi, int depth = 2) {
        const long value = Between(lo, hi);
        return ValueOf(value, depth);
    }

    // A symbol that an assignment at the top of the source defines.
    struct Symbol {
        std::string name;
        long value;
    };
    // Defines the symbols: each assignment written in the LOAD dialect, and
    // its meaning.
    void DefineSymbols(int count, std::string& load, std::string& zilog) {
        for (int i = 0; i < count; ++i) {
            const Symbol symbol{"SYM" + std::to_string(i), Between(0, 0xFFFF)};
            const Written value = ValueOf(symbol.value, 2);
            load += symbol.name + (Chance(30) ? "\t== " : "\t= ") + value.load + "\n";
            zilog += symbol.name + " = " + std::to_string(symbol.value) + "\n";
            symbols_.push_back(symbol);
        }
    }

    Written ValueOf(long value, int depth) {
        if (depth > 0 && value >= 0 && !symbols_.empty() && Chance(10)) {
            // A symbol and what the value holds beyond it, or below it.
            const Symbol& symbol = Of(symbols_);
            const Written name{symbol.name, symbol.name};
            if (symbol.value <= value) return Join(name, "+", "+", ValueOf(value - symbol.value, depth - 1));
            return Join(name, "-", "-", ValueOf(symbol.value - value, depth - 1));
        }
        if (depth == 0 || value < 0 || Chance(45)) return Number(value);
        constexpr long kMask = 0xFFFF;
        switch (Pick(5)) {
            case 0: {
                const long a = Between(0, value);
                return Join(ValueOf(a, depth - 1), "+", "+", ValueOf(value - a, depth - 1));
            }
            case 1: {
                const long b = Between(0, std::min(kMask - value, 300L));
                return Join(ValueOf(value + b, depth - 1), "-", "-", ValueOf(b, depth - 1));
            }
            case 2: {
                if (value % 2 != 0) return Number(value);
                return Join(ValueOf(value / 2, depth - 1), "*", "*", ValueOf(2, depth - 1));
            }
            case 3: {
                const long r = Between(0, kMask);
                const long s = Between(0, kMask) & ~r;
                return Join(ValueOf((value | r) & kMask, depth - 1), "&", "&", ValueOf((value | s) & kMask, depth - 1));
            }
            default: {
                const long r = Between(0, kMask);
                return Join(ValueOf(value & r, depth - 1), "!", "|", ValueOf(value & ~r, depth - 1));
            }
        }
    }

    // A signed displacement after an index register, and its Zilog form.
    Written Displacement() {
        const long d = Between(-128, 127);
        if (d == 0 && Chance(30)) return {"", "+0"};
        const Written size = Value(std::abs(d), std::abs(d), 1);
        const std::string sign = d < 0 ? "-" : "+";
        const bool joined = size.load.find_first_of("+-*&!") != std::string::npos;
        return {sign + Group(size.load, joined), sign + "(" + size.zilog + ")"};
    }

private:
    static std::string InBase(long value, int base) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string digits;
        do {
            digits.insert(digits.begin(), kDigits[value % base]);
            value /= base;
        } while (value > 0);
        return digits;
    }
    static std::string Lower(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    }
    static std::string Group(const std::string& text, bool joined) { return joined ? "(" + text + ")" : text; }
    Written Join(const Written& a, const std::string& loadOperator, const std::string& zilogOperator, const Written& b) {
        const auto joined = [](const Written& w) { return w.load.find_first_of("+-*&!") != std::string::npos; };
        return {Group(a.load, joined(a)) + loadOperator + Group(b.load, joined(b)),
                "(" + a.zilog + ")" + zilogOperator + "(" + b.zilog + ")"};
    }

    std::mt19937 rng_;
    std::vector<Symbol> symbols_;
    bool spoil_ = false;
    bool spoiled_ = false;
};

const std::vector<std::string> kRegisters = {"A", "B", "C", "D", "E", "H", "L"};
const std::vector<std::string> kPairs = {"BC", "DE", "HL", "SP"};
const std::vector<std::string> kLoadPairs = {"BC", "DE", "HL", "SP", "IX", "IY"};

// The conditions of the LOAD dialect and the Zilog ones they mean.
struct Condition {
    std::string load;
    std::string zilog;
};
const std::vector<Condition> kConditions = {{"EQ", "Z"}, {"NE", "NZ"}, {"CS", "C"},  {"CC", "NC"},
                                            {"PO", "PO"}, {"PE", "PE"}, {"SC", "P"}, {"SS", "M"}};
const std::vector<Condition> kRelativeConditions = {{"EQ", "Z"}, {"NE", "NZ"}, {"CS", "C"}, {"CC", "NC"}};

// An 8-bit operand that an instruction reads or writes: a register, (HL)
// or an indexed byte; in both notations.
Written ByteLocation(Generator& g, bool withRegisters = true) {
    const int kind = g.Pick(withRegisters ? 4 : 3);
    if (kind == 3) {
        const std::string& r = g.Of(kRegisters);
        return {r, r};
    }
    if (kind == 0) return {"(HL)", "(HL)"};
    const std::string index = kind == 1 ? "IX" : "IY";
    const Written d = g.Displacement();
    return {"(" + index + ")" + d.load, "(" + index + d.zilog + ")"};
}

// The source of an 8-bit operation: a location or an immediate.
Written ByteSource(Generator& g) {
    if (g.Chance(30)) {
        const Written n = g.Value(0, 255);
        return {"#" + n.load, n.zilog};
    }
    return ByteLocation(g);
}

// A number with its sign in front: +5, -3.
std::string Signed(long k) {
    std::string text(1, k < 0 ? '-' : '+');
    text += std::to_string(std::abs(k));
    return text;
}

// The forms of the LOAD dialect's instructions: for each word of the table,
// what it may be written as and what it means.
using Form = std::function<Statement(Generator&)>;

struct WordForms {
    std::string word;
    std::vector<Form> forms;
};

std::vector<WordForms> InstructionForms() {
    std::vector<WordForms> words;
    // LOAD: every transfer the Z80 has, destination first.
    words.push_back({"LOAD",
                     {
                         [](Generator& g) {
                             const Written d = ByteLocation(g);
                             Written s = d.zilog.front() == '(' ? Written{g.Of(kRegisters), ""} : ByteSource(g);
                             if (s.zilog.empty()) s.zilog = s.load;
                             return Statement{"LOAD " + d.load + "," + s.load, "LD " + d.zilog + "," + s.zilog};
                         },
                         [](Generator& g) {
                             const Written d = ByteLocation(g, false);
                             const Written n = g.Value(0, 255);
                             return Statement{"LOAD " + d.load + ",#" + n.load, "LD " + d.zilog + "," + n.zilog};
                         },
                         [](Generator& g) {
                             const std::string p = g.Chance(50) ? "BC" : "DE";
                             return g.Chance(50) ? Statement{"LOAD A,(" + p + ")", "LD A,(" + p + ")"}
                                                 : Statement{"LOAD (" + p + "),A", "LD (" + p + "),A"};
                         },
                         [](Generator& g) {
                             const Written a = g.Value(0, 0xFFFF);
                             return g.Chance(50) ? Statement{"LOAD A," + a.load, "LD A,(" + a.zilog + ")"}
                                                 : Statement{"LOAD " + a.load + ",A", "LD (" + a.zilog + "),A"};
                         },
                         [](Generator& g) {
                             const std::string& r = g.Of(kLoadPairs);
                             const Written a = g.Value(0, 0xFFFF);
                             switch (g.Pick(3)) {
                                 case 0: return Statement{"LOAD " + r + ",#" + a.load, "LD " + r + "," + a.zilog};
                                 case 1: return Statement{"LOAD " + r + "," + a.load, "LD " + r + ",(" + a.zilog + ")"};
                                 default: return Statement{"LOAD " + a.load + "," + r, "LD (" + a.zilog + ")," + r};
                             }
                         },
                         [](Generator& g) {
                             const std::string r = g.Of(std::vector<std::string>{"HL", "IX", "IY"});
                             return Statement{"LOAD SP," + r, "LD SP," + r};
                         },
                         [](Generator& g) {
                             const std::string r = g.Chance(50) ? "I" : "R";
                             return g.Chance(50) ? Statement{"LOAD A," + r, "LD A," + r} : Statement{"LOAD " + r + ",A", "LD " + r + ",A"};
                         },
                         [](Generator& g) {
                             const Written port = g.Value(0, 255);
                             return g.Chance(50) ? Statement{"LOAD A,$" + port.load, "IN A,(" + port.zilog + ")"}
                                                 : Statement{"LOAD $" + port.load + ",A", "OUT (" + port.zilog + "),A"};
                         },
                         [](Generator& g) {
                             const std::string& r = g.Of(kRegisters);
                             return g.Chance(50) ? Statement{"LOAD " + r + ",$(C)", "IN " + r + ",(C)"}
                                                 : Statement{"LOAD $(C)," + r, "OUT (C)," + r};
                         },
                         [](Generator& g) {
                             // The location counter: the address of the statement.
                             const long k = g.Between(0, 300);
                             return Statement{"LOAD HL,#.+" + std::to_string(k), "LD HL,$+" + std::to_string(k)};
                         },
                     }});
    // The arithmetic and logic group: the accumulator, or a pair.
    struct Arithmetic {
        std::string load;
        std::string zilog;       // with "A," where Zilog writes it
        std::vector<std::string> pairs;  // the pairs it adds to, with their sources
    };
    const std::vector<Arithmetic> arithmetic = {
        {"ADD", "ADD A,", {"HL", "IX", "IY"}}, {"ADDC", "ADC A,", {"HL"}}, {"SUB", "SUB ", {}}, {"SUBC", "SBC A,", {"HL"}},
        {"AND", "AND ", {}},                  {"OR", "OR ", {}},          {"XOR", "XOR ", {}}, {"COMP", "CP ", {}},
    };
    for (const Arithmetic& op : arithmetic) {
        std::vector<Form> forms = {[op](Generator& g) {
            const Written s = ByteSource(g);
            return Statement{op.load + " A," + s.load, op.zilog + s.zilog};
        }};
        if (!op.pairs.empty()) {
            forms.push_back([op](Generator& g) {
                const std::string& d = g.Of(op.pairs);
                std::string s = g.Of(kPairs);
                if (s == "HL") s = d;  // ADD IX,IX: the pair adds to itself
                const std::string zilog = op.zilog.substr(0, op.zilog.find(' '));
                return Statement{op.load + " " + d + "," + s, zilog + " " + d + "," + s};
            });
        }
        words.push_back({op.load, forms});
    }
    for (const std::string word : {"INC", "DEC"}) {
        words.push_back({word,
                         {[word](Generator& g) {
                              const Written x = ByteLocation(g);
                              return Statement{word + " " + x.load, word + " " + x.zilog};
                          },
                          [word](Generator& g) {
                              const std::string& r = g.Of(kLoadPairs);
                              return Statement{word + " " + r, word + " " + r};
                          }}});
    }
    words.push_back({"EX",
                     {[](Generator& g) {
                         if (g.Chance(25)) return Statement{"EX DE,HL", "EX DE,HL"};
                         const std::string r = g.Of(std::vector<std::string>{"HL", "IX", "IY"});
                         return Statement{"EX (SP)," + r, "EX (SP)," + r};
                     }}});
    for (const auto& [load, zilog] : std::vector<std::pair<std::string, std::string>>{{"TEST", "BIT"}, {"SET", "SET"}, {"CLR", "RES"}}) {
        words.push_back({load,
                         {[load, zilog](Generator& g) {
                             const Written x = ByteLocation(g);
                             const Written bit = g.Value(0, 7, 1);
                             return Statement{load + " " + x.load + ":" + bit.load, zilog + " " + bit.zilog + "," + x.zilog};
                         }}});
    }
    // Words without operands, or whose operand stays as written.
    const std::vector<std::pair<std::string, std::string>> plain = {
        {"DAA", "DAA"}, {"DA", "DAA"}, {"NEG", "NEG"}, {"CPLC", "CCF"}, {"IOF", "DI"},
    };
    for (const auto& [load, zilog] : plain) {
        words.push_back({load, {[load, zilog](Generator& g) {
                             // The accumulator may be named.
                             return g.Chance(50) && load != "CPLC" && load != "IOF" ? Statement{load + " A", zilog}
                                                                                  : Statement{load, zilog};
                         }}});
    }
    words.push_back({"CPL", {[](Generator&) { return Statement{"CPL A", "CPL"}; }}});
    for (const std::string word : {"PUSH", "POP"}) {
        words.push_back({word, {[word](Generator& g) {
                             const std::string r = g.Of(std::vector<std::string>{"BC", "DE", "HL", "AF", "IX", "IY"});
                             return Statement{word + " " + r, word + " " + r};
                         }}});
    }
    // The rotations of A by the two-byte instructions.
    for (const auto& [load, zilog] : std::vector<std::pair<std::string, std::string>>{
             {"ZRL", "RLC A"}, {"ZRR", "RRC A"}, {"ZRLC", "RL A"}, {"ZRRC", "RR A"}}) {
        words.push_back({load, {[load, zilog](Generator&) { return Statement{load + " A", zilog}; }}});
    }
    // Rotations and shifts: RL is the circular one; of A the one-byte form.
    struct Shift {
        std::string load;
        std::string zilog;
        std::string ofA;
    };
    for (const Shift& shift : std::vector<Shift>{{"RL", "RLC", "RLCA"},
                                                 {"RLC", "RL", "RLA"},
                                                 {"RR", "RRC", "RRCA"},
                                                 {"RRC", "RR", "RRA"},
                                                 {"ASR", "SRA", "SRA A"},
                                                 {"SRC", "SRL", "SRL A"},
                                                 {"SLC", "SLA", "SLA A"}}) {
        words.push_back({shift.load, {[shift](Generator& g) {
                             const Written x = ByteLocation(g);
                             return Statement{shift.load + " " + x.load, x.zilog == "A" ? shift.ofA : shift.zilog + " " + x.zilog};
                         }}});
    }
    for (const std::string word : {"RLD", "RRD"}) {
        words.push_back({word, {[word](Generator&) { return Statement{word + " A,(HL)", word}; }}});
    }
    words.push_back({"RST", {[](Generator& g) {
                         const long n = 8 * g.Between(0, 7);
                         const Written w = g.ValueOf(n, 1);
                         return Statement{"RST " + w.load, "RST " + std::to_string(n)};
                     }}});
    for (const std::string word : {"CALL", "JUMP"}) {
        const std::string zilog = word == "CALL" ? "CALL " : "JP ";
        std::vector<Form> forms = {
            [zilog, word](Generator& g) {
                const Written target = g.Value(0, 0xFFFF);
                // A double quote after the word marks the absolute jump.
                const std::string mark = word == "JUMP" && g.Chance(30) ? "\"" : "";
                if (g.Chance(50)) return Statement{word + mark + " " + target.load, zilog + target.zilog};
                const Condition& c = g.Of(kConditions);
                return Statement{word + mark + "," + c.load + " " + target.load, zilog + c.zilog + "," + target.zilog};
            },
        };
        if (word == "JUMP") {
            forms.push_back([](Generator& g) {
                const std::string r = g.Of(std::vector<std::string>{"HL", "IX", "IY"});
                return Statement{"JUMP (" + r + ")", "JP (" + r + ")"};
            });
            // A full stop after the word marks the relative jump; its
            // target counted from the location counter.
            forms.push_back([](Generator& g) {
                const long k = g.Between(-126, 129);
                const std::string offset = Signed(k);
                if (g.Chance(40)) return Statement{"JUMP. ." + offset, "JR $" + offset};
                const Condition& c = g.Of(kRelativeConditions);
                return Statement{"JUMP.," + c.load + " ." + offset, "JR " + c.zilog + ",$" + offset};
            });
        }
        words.push_back({word, forms});
    }
    words.push_back({"DECJ", {[](Generator& g) {
                         const long k = g.Between(-126, 129);
                         const std::string offset = Signed(k);
                         return Statement{"DECJ,NE B,." + offset, "DJNZ $" + offset};
                     }}});
    words.push_back({"RET", {[](Generator& g) {
                         if (g.Chance(30)) return Statement{"RET", "RET"};
                         const Condition& c = g.Of(kConditions);
                         return Statement{"RET," + c.load, "RET " + c.zilog};
                     }}});
    return words;
}

// Items of a data list, separated by commas, blanks or both, sometimes with
// a comma at the end (which goes).
Statement DataList(Generator& g, const std::string& word, const std::string& zilog, long hi, int most) {
    std::string load = word + " ";
    std::string values;
    const int count = 1 + g.Pick(most);
    for (int i = 0; i < count; ++i) {
        const Written item = g.Value(0, hi);
        if (i > 0) {
            load += g.Of(std::vector<std::string>{",", " ", ", ", " ,"});
            values += ",";
        }
        load += item.load;
        values += item.zilog;
    }
    if (g.Chance(15)) load += ",";
    return {load, zilog + " " + values};
}

std::vector<WordForms> DirectiveForms() {
    std::vector<WordForms> words;
    for (const std::string word : {"B", "BYTE", "WORD"}) {  // WORD is a byte too
        words.push_back({word, {[word](Generator& g) { return DataList(g, "." + word, "DEFB", 255, 6); }}});
    }
    words.push_back({"W", {[](Generator& g) { return DataList(g, ".W", "DEFW", 0xFFFF, 3); }}});
    words.push_back({"BLKB", {[](Generator& g) {
                         const long n = g.Between(1, 8);
                         return Statement{".BLKB " + g.ValueOf(n, 1).load, "DEFS " + std::to_string(n)};
                     }}});
    words.push_back({"BLKW", {[](Generator& g) {
                         const long n = g.Between(1, 4);
                         return Statement{".BLKW " + g.ValueOf(n, 1).load, "DEFS " + std::to_string(2 * n)};
                     }}});
    words.push_back({"FILLB", {[](Generator& g) {
                         const long n = g.Between(1, 8);
                         const Written v = g.Value(0, 255);
                         return Statement{".FILLB " + g.ValueOf(n, 1).load + "," + v.load,
                                          "DEFS " + std::to_string(n) + "," + v.zilog};
                     }}});
    words.push_back({"ASCII", {[](Generator& g) {
                         // Any delimiter; a double quote inside is doubled in the
                         // MOVE string. No "<": that is marked.
                         const char delimiter = g.Of(std::vector<char>{'/', '|', '\'', '!', '"'});
                         std::string text;
                         std::string bytes;
                         const int length = 1 + g.Pick(8);
                         for (int i = 0; i < length; ++i) {
                             char c = static_cast<char>(g.Between(32, 126));
                             if (c == delimiter || c == '<' || (delimiter == '"' && c == '"')) c = 'x';
                             text += c;
                             if (i > 0) bytes += ',';
                             bytes += std::to_string(static_cast<int>(c));
                         }
                         return Statement{".ASCII " + std::string(1, delimiter) + text + delimiter, "DEFB " + bytes};
                     }}});
    return words;
}

// The lines of an output, each with whether a marker line follows it.
struct OutputLine {
    std::string text;
    bool marked = false;
};

std::vector<OutputLine> ReadOutput(const std::string& output) {
    std::vector<OutputLine> lines;
    for (const std::string& line : Lines(output)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '^') {
            if (!lines.empty()) lines.back().marked = true;
        } else {
            lines.push_back({line});
        }
    }
    return lines;
}

// Each statement stands at its own address, this far from the next.
constexpr long kStride = 16;
constexpr long kFirstAddress = 0x100;

class DialectDifferential : public ::testing::Test {
protected:
    void SetUp() override {
        const auto found = test::FindGnuAssembler();
        if (!found) GTEST_SKIP() << "z80-unknown-coff-as (binutils-z80) is not installed; scripts/install-deps.sh installs it";
        tools_ = *found;
    }

    // Generates, translates and checks `count` statements (every form once,
    // then forms at random); a fifth of them hold a malformed number.
    void Check(unsigned seed, int count) {
        Generator g(seed);
        // Assignments first, so that statements may use their symbols; a
        // label now and then.
        std::string load;
        std::string expected = "\t.text\n";
        g.DefineSymbols(20, load, expected);
        const std::vector<WordForms> words = InstructionForms();
        const std::vector<WordForms> directives = DirectiveForms();
        std::vector<const Form*> forms;
        for (const std::vector<WordForms>* list : std::initializer_list<const std::vector<WordForms>*>{&words, &directives}) {
            for (const WordForms& word : *list) {
                for (const Form& form : word.forms) forms.push_back(&form);
            }
        }
        std::vector<Statement> statements;
        for (int i = 0; i < count; ++i) {
            const Form& form = i < static_cast<int>(forms.size()) ? *forms[static_cast<std::size_t>(i)]
                                                                   : *forms[static_cast<std::size_t>(g.Pick(static_cast<int>(forms.size())))];
            if (g.Chance(20)) g.Spoil();
            Statement statement = form(g);
            statement.malformed = g.TakeSpoiled();
            statements.push_back(statement);
        }

        // Each statement after a ".LOC" of its address, itself in any notation.
        std::vector<std::string> labels(statements.size());
        for (std::size_t i = 0; i < statements.size(); ++i) {
            if (g.Chance(10)) labels[i] = "L" + std::to_string(i) + ":";
            load += "\t.LOC\t" + g.ValueOf(kFirstAddress + static_cast<long>(i) * kStride, 1).load + "\n";
            load += labels[i] + "\t" + statements[i].load + "\n";
        }
        const RunResult translation = Translate(load);
        const std::vector<OutputLine> output = ReadOutput(translation.output);
        constexpr std::size_t kAssignments = 20;
        ASSERT_EQ(output.size(), kAssignments + 2 * statements.size()) << "one line for each line";

        std::string move;
        for (std::size_t i = 0; i < kAssignments; ++i) {
            EXPECT_FALSE(output[i].marked) << output[i].text;
            move += output[i].text + "\n";
        }
        int marked = 0;
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const OutputLine& location = output[kAssignments + 2 * i];
            const OutputLine& line = output[kAssignments + 2 * i + 1];
            EXPECT_FALSE(location.marked) << location.text;
            move += location.text + "\n";
            if (line.marked) {
                ++marked;
                EXPECT_TRUE(statements[i].malformed) << "a valid statement is marked: " << statements[i].load << " -> " << line.text;
                continue;
            }
            EXPECT_FALSE(statements[i].malformed) << "a malformed number is not marked: " << statements[i].load << " -> "
                                                  << line.text;
            if (statements[i].malformed) continue;
            move += line.text + "\n";
            expected += "\tORG " + std::to_string(kFirstAddress + static_cast<long>(i) * kStride) + "\n" + labels[i] +
                        "\t" + statements[i].zilog + "\n";
        }
        EXPECT_GT(marked, count / 20) << "malformed statements were generated and marked";

        const test::BackTranslation back = test::VexaToZilog(move);
        for (const std::string& unknown : back.unknownLines) ADD_FAILURE() << "no Zilog form for the translation: " << unknown;
        const test::Assembly want = test::Assemble(tools_, expected, false);
        const test::Assembly got = test::Assemble(tools_, back.zilog, false);
        ASSERT_TRUE(want.ok) << want.messages;
        ASSERT_TRUE(got.ok) << got.messages << (std::getenv("VEXA_SHOW_SOURCE") ? back.zilog : "");
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const std::size_t at = static_cast<std::size_t>(kFirstAddress + static_cast<long>(i) * kStride);
            // Zero bytes pad both images up to the next statement.
            const auto block = [&](const std::string& image) {
                std::string bytes = at < image.size() ? image.substr(at, kStride) : "";
                bytes.resize(kStride, '\0');
                return bytes;
            };
            if (block(want.bytes) != block(got.bytes)) {
                ADD_FAILURE() << "the translation means something else: " << statements[i].load << " -> "
                              << output[kAssignments + 2 * i + 1].text << " (meant: " << statements[i].zilog << ")";
            }
        }

        // The output read again: every line kept or marked.
        MemoryFileSystem files;
        files.AddFile("IN.INP", translation.output);
        const RunResult again = RunOn(files, {"in", "out"});
        for (const std::string& line : LinesChangedWithoutMark(translation.output, again.output, {kEndListLine, kStartLinePrefix})) {
            ADD_FAILURE() << "changed without a mark when read again: " << line;
        }
    }

    test::GnuAssembler tools_;
};

// Fixed seeds; VEXA_DIFFERENTIAL_SEED runs another one as well.
TEST_F(DialectDifferential, EveryFormOfTheTablesMeansTheSameOrIsMarked) {
    Check(1, 1500);
    Check(20261218, 1500);
    if (const char* seed = std::getenv("VEXA_DIFFERENTIAL_SEED")) Check(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)), 3000);
}

// Every word of the translator's tables is generated, so that a row added to
// them without a form here shows.
TEST(DialectDifferentialForms, CoverEveryWordOfTheTables) {
    std::set<std::string> generated;
    for (const WordForms& word : InstructionForms()) generated.insert(word.word);
    for (const MnemonicRow& row : mnemonicTable) EXPECT_TRUE(generated.count(std::string(row.loadWord))) << row.loadWord;
    std::set<std::string> directives;
    for (const WordForms& word : DirectiveForms()) directives.insert(word.word);
    // The directives that place bytes the back-translator reads; the others
    // are checked by their text in statement_test.cpp.
    for (const std::string word : {"B", "BYTE", "WORD", "W", "BLKB", "BLKW", "FILLB", "ASCII"}) {
        EXPECT_TRUE(directives.count(word)) << word;
        EXPECT_NE((FindWord<&DirectiveRow::loadWord, directiveTable>(word)), nullptr) << word;
    }
}

// What the goldens' outputs of all three programs hold, read by this one:
// kept or marked, line by line.
TEST(DialectReadAgain, TheGoldenOutputsAreKeptOrMarked) {
    int outputs = 0;
    for (const auto& [program, extension] : std::vector<std::pair<std::string, std::string>>{
             {"dialect", ".out"}, {"zilog", ".out"}, {"disasm", ".asm"}}) {
        for (const std::string& name : vexa::testing::CasesIn(program, extension)) {
            const std::string output = vexa::testing::ReadBytes(vexa::testing::GoldenFolder(program) / (name + extension));
            ASSERT_FALSE(output.empty()) << program << "/" << name;
            MemoryFileSystem files;
            files.AddFile("IN.INP", output);
            const RunResult again = RunOn(files, {"in", "out"});
            for (const std::string& line : LinesChangedWithoutMark(output, again.output, {kEndListLine, kStartLinePrefix})) {
                ADD_FAILURE() << program << "/" << name << ": changed without a mark when read again: " << line;
            }
            ++outputs;
        }
    }
    EXPECT_GT(outputs, 10);
}

}  // namespace
}  // namespace vexa::dialect

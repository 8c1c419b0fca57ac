// VEXA statements in the Zilog syntax, by tables of words: the
// instructions of the 8080/8085, the Z80 and the HD64180 as VEXA writes them,
// and the directives.
#include "statements.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace vexa::to_zilog {

namespace {

// Translates one VEXA statement at a time into Zilog text, or into DEFB bytes where the chosen
// assembler lacks the instruction. TranslateStatement splits the operands into items, then tries
// directives, whole-statement tables, jumps and operand patterns in that order, with macro calls
// last; Writer turns the single items into Zilog operands. The radix, the I/O mode and the macro
// names live in the StatementState passed in, and directives change them for what follows, so
// statements must arrive in source order. A statement that fits nothing is refused with
// Unfaithful, never guessed at.
struct WordRow {
    std::string_view vexa;
    std::string_view zilog;
};

// Whole statements: mnemonic and operands as VEXA writes them.
constexpr WordRow statementTable[] = {
    {"NOTC", "CCF"},      {"IOFF", "DI"},      {"ION", "EI"},           {"WAIT", "HALT"},     {"SETC", "SCF"},
    {"NOT A", "CPL"},     {"DAA A", "DAA"},    {"NEG A", "NEG"},        {"DAA", "DAA"},       {"NEG", "NEG"},        {"RLC A", "RLA"},     {"RRC A", "RRA"},
    {"RL A", "RLCA"},     {"RR A", "RRCA"},    {"RLD A{HL}", "RLD"},    {"RRD A{HL}", "RRD"}, {"EX BL", "EXX"},
    {"EX AF", "EX AF,AF'"}, {"IM0", "IM 0"},   {"IM1", "IM 1"},         {"IM2", "IM 2"},      {"NOP", "NOP"},
    {"RET", "RET"},       {"RETI", "RETI"},    {"RETN", "RETN"},        {"LDI", "LDI"},       {"LDIR", "LDIR"},
    {"LDD", "LDD"},       {"LDDR", "LDDR"},    {"CPI", "CPI"},          {"CPIR", "CPIR"},     {"CPD", "CPD"},
    {"CPDR", "CPDR"},     {"INI", "INI"},      {"INIR", "INIR"},        {"IND", "IND"},       {"INDR", "INDR"},
    {"OUTI", "OUTI"},     {"OUTIR", "OTIR"},   {"OUTD", "OUTD"},        {"OUTDR", "OTDR"},
};
// Keys must look as TranslateStatement rebuilds a statement: upper case, one blank after the
// mnemonic and no blanks beside the commas.
static_assert(std::size(statementTable) == 41);

// The HD64180's statements without operands, and their bytes.
struct Hd64180Row {
    std::string_view vexa;
    std::string_view zilog;
    // The operand list for a DEFB, already in Zilog notation.
    std::string_view bytes;
};
constexpr Hd64180Row hd64180Table[] = {
    {"SLEEP", "SLP", "0EDH,076H"},  {"OUTIM", "OTIM", "0EDH,083H"},   {"OUTIMR", "OTIMR", "0EDH,093H"},
    {"OUTDM", "OTDM", "0EDH,08BH"}, {"OUTDMR", "OTDMR", "0EDH,09BH"},
};
static_assert(std::size(hd64180Table) == 5);

// The 8085's own instructions, which none of the assemblers knows.
constexpr Hd64180Row i8085Table[] = {{"RIM A", "RIM", "020H"}, {"SIM A", "SIM", "030H"}};
static_assert(std::size(i8085Table) == 2);

// Mnemonics whose operands are written destination first in Zilog.
constexpr WordRow swappedTable[] = {
    {"MOVE", "LD"}, {"ADD", "ADD"}, {"ADDC", "ADC"}, {"SUBC", "SBC"}, {"EX", "EX"},
};
// The two operands trade places: "MOVE #5,A" becomes "LD A,5".
static_assert(std::size(swappedTable) == 5);

// Operations on the accumulator, written "x,A" in VEXA.
constexpr WordRow accumulatorTable[] = {
    {"AND", "AND"}, {"OR", "OR"}, {"XOR", "XOR"}, {"SUB", "SUB"}, {"COMP", "CP"},
};
// Zilog leaves the accumulator unnamed here, so "SUB B,A" becomes "SUB B"; TranslateStatement uses
// these rows only when the second operand is A.
static_assert(std::size(accumulatorTable) == 5);

// One operand; the rotations trade names, and a "Z" in front marks the
// rotation of register A by the two-byte instruction.
constexpr WordRow singleTable[] = {
    {"INC", "INC"}, {"DEC", "DEC"}, {"PUSH", "PUSH"}, {"POP", "POP"}, {"RL", "RLC"},   {"RLC", "RL"},
    {"RR", "RRC"},  {"RRC", "RR"},  {"SL", "SLA"},    {"ASR", "SRA"}, {"SR", "SRL"},   {"ZRL", "RLC"},
    {"ZRLC", "RL"}, {"ZRR", "RRC"}, {"ZRRC", "RR"},
};
// "RL B" becomes "RLC B". "RL A" does not get this far, because statementTable is searched earlier
// and gives the one-byte RLCA; the two-byte "RLC A" is reached as "ZRL A".
static_assert(std::size(singleTable) == 15);

// Bit operations "r:#b".
constexpr WordRow bitTable[] = {{"TEST", "BIT"}, {"CLR", "RES"}, {"SET", "SET"}};
static_assert(std::size(bitTable) == 3);

// The part of the mnemonic after its comma: "JUMP,NE" finds NZ here.
constexpr WordRow conditionTable[] = {
    {"EQ", "Z"}, {"NE", "NZ"}, {"CS", "C"}, {"CC", "NC"}, {"PL", "P"}, {"MI", "M"}, {"PO", "PO"}, {"PE", "PE"},
};
static_assert(std::size(conditionTable) == 8);

// An operand missing from this list is taken for a memory address. IXH, IXL, IYH and IYL are not
// in it, but NameText then refuses them as reserved words, so they do not turn into addresses.
constexpr std::string_view registerTable[] = {
    "A", "B", "C", "D", "E", "H", "L", "I", "R", "AF", "BC", "DE", "HL", "SP", "IX", "IY",
};
static_assert(std::size(registerTable) == 16);

// The registers of the HD64180's byte operations, by their number in the
// opcode.
constexpr std::string_view byteRegisterTable[] = {"B", "C", "D", "E", "H", "L", "{HL}", "A"};
// The index is the number itself, so the order must not change: B is 0, {HL} is 6 and A is 7.
static_assert(std::size(byteRegisterTable) == 8);

// Directives that place nothing and mean nothing to these assemblers: kept
// as comments.
constexpr std::string_view commentedTable[] = {
    ".PROC", ".PROCSET", ".BASE", ".TITLE", ".START", ".LIST", ".ENDLIST", ".CHAP", ".",
};
static_assert(std::size(commentedTable) == 9);

// Returns a pointer into the constant table, or null when no key equals the word. The comparison
// is exact, so the word must be in upper case already.
template <std::size_t N>
const WordRow* Find(const WordRow (&table)[N], std::string_view vexa) {
    const auto row = std::find_if(std::begin(table), std::end(table), [&](const WordRow& r) { return r.vexa == vexa; });
    return row == std::end(table) ? nullptr : row;
}

template <typename Row, std::size_t N>
const Row* FindRow(const Row (&table)[N], std::string_view vexa) {
    const auto row = std::find_if(std::begin(table), std::end(table), [&](const Row& r) { return r.vexa == vexa; });
    return row == std::end(table) ? nullptr : row;
}

// Works byte by byte and keeps the length, so a position found in the upper-case copy also holds
// in the original text; the bit operations and the APC check depend on that.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return upper;
}

// One operand with where it stands in the operand text.
struct Item {
    std::string text;  // without the blanks around it
    // Counted in the whole operand text, from the first character that is not blank; it is the
    // base for the offsets of refusals.
    std::size_t offset;
};

// Splits at the commas outside quotes.
std::vector<Item> SplitOperands(std::string_view text) {
    std::vector<Item> items;
    std::size_t start = 0;
    bool quoted = false;
    // Runs one step past the end, so that the last item is closed by the same code as those before
    // a comma.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // A doubled quote inside a text flips this twice, which leaves the text still quoted.
        if (i < text.size() && text[i] == '"') quoted = !quoted;
        if (i < text.size() && (text[i] != ',' || quoted)) continue;
        std::size_t first = start;
        std::size_t last = i;
        while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
        while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
        items.push_back({std::string(text.substr(first, last - first)), first});
        start = i + 1;
    }
    // Blank operand text yields one empty item; dropping it lets an empty list mean "no operands".
    // An empty item between commas stays.
    if (items.size() == 1 && items[0].text.empty()) items.clear();
    return items;
}

// Whether every name in a Zilog expression is defined already.
bool NamesDefined(const std::string& zilog, const StatementState& state) {
    for (std::size_t i = 0; i < zilog.size();) {
        const char ch = zilog[i];
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '?') {
            std::size_t end = i;
            while (end < zilog.size() &&
                   (std::isalnum(static_cast<unsigned char>(zilog[end])) || zilog[end] == '_' || zilog[end] == '?')) {
                ++end;
            }
            // A run that starts with a digit, such as 0FFH, is a number and is passed over, and
            // "$" counts as known. Names are looked up in their Zilog spelling, upper case with
            // "?" replaced, so the defined set must hold them that way.
            if (!std::isdigit(static_cast<unsigned char>(ch)) && state.defined.count(zilog.substr(i, end - i)) == 0) {
                return false;
            }
            i = end;
        } else {
            ++i;
        }
    }
    return true;
}

// Writes the operands of one statement. It refers to the caller's state, which must outlive it,
// but copies the radix when constructed, so a change of radix needs a new Writer to take effect in
// expressions.
class Writer {
public:
    // The state's forms pointer is followed here at once, so it must be set beforehand.
    explicit Writer(StatementState& state) : state_(state), context_{*state.forms, state.base} {}

    // An expression of an item, or of a part of it from `skip` on.
    std::string Expression(const Item& item, std::size_t skip = 0, ExpressionUse use = ExpressionUse::Value) const {
        try {
            return ExpressionText(std::string_view(item.text).substr(skip), context_, use);
        } catch (const Unfaithful& fault) {
            // Moves the offset from the part translated to the whole operand text: in "B,#16'G"
            // the item starts at 2 and the "#" is skipped, so the fault at 0 is reported at 3.
            throw Unfaithful{item.offset + skip + fault.offset};
        }
    }

    static bool IsRegister(std::string_view operand) {
        return std::find(std::begin(registerTable), std::end(registerTable), operand) != std::end(registerTable);
    }

    // A VEXA operand; a plain expression is a memory address.
    std::string Operand(const Item& item) const {
        const std::string v = Upper(item.text);
        if (v.empty()) throw Unfaithful{item.offset};
        if (IsRegister(v)) return v;
        // The "#" marks a value: it is dropped and the expression stays without parentheses.
        if (v[0] == '#') return Expression(item, 1);
        if (v.substr(0, 4) == "{IX}" || v.substr(0, 4) == "{IY}") {
            if (v.size() == 4) return Indirect(v.substr(1, 2));
            const std::string displacement = Displacement(item);
            // A negative number brings its own sign: "{IX}-5" gives "(IX-5)", and "{IX}+5" gives
            // "(IX+5)".
            return "(" + v.substr(1, 2) + (displacement[0] == '-' ? "" : "+") + displacement + ")";
        }
        if (v == "{HL}" || v == "{DE}" || v == "{BC}" || v == "{SP}") return Indirect(v.substr(1, 2));
        // Ports and other braces have no meaning as plain operands; TranslateStatement must deal
        // with ports before it calls this.
        if (v[0] == '$' || v[0] == '{') throw Unfaithful{item.offset};
        return "(" + Expression(item) + ")";
    }

    // The displacement of "{IX}+d" as the assembler takes it after "IX+".
    std::string Displacement(const Item& item) const {
        const std::string v = Upper(item.text);
        // Operand writes a bare "{IX}" itself; this zero serves the bit operations written as
        // bytes, which need a displacement in any case.
        if (v.size() == 4) return "0";
        if (v[4] != '+' && v[4] != '-') throw Unfaithful{item.offset + 4};
        std::string value = Expression(item, 4);
        // The caller puts its own "+" in front, so a leading one goes; a minus stays. For pasmo a
        // named displacement is wrapped, and "{IX}+OFS" ends up as "(IX+(OFS) MOD 256)".
        if (!value.empty() && value[0] == '+') value.erase(0, 1);
        // Anything but a number with its sign is taken modulo 256 there.
        if (state_.forms->byteDisplacement && !NumberOnly(v.substr(5))) return "(" + value + ") MOD 256";
        return value;
    }

    // Whether a VEXA text is one number ("16'2D").
    bool NumberOnly(const std::string& text) const { return NumberValue(text, state_.base) >= 0; }

    // A jump target without its width mark ("16^" absolute, "R8^" relative).
    static std::string Indirect(const std::string& registerName) {
        std::string text = "(";
        text += registerName;
        return text + ")";
    }

    // Unlike Operand, this leaves an address without parentheses, as jumps and calls want it:
    // "16^START" becomes "START". The width mark is lost here, so a caller that must choose
    // between JR and JP has to look at it first.
    std::string Target(const Item& item) const {
        const std::string v = Upper(item.text);
        for (const std::string_view mark : {"16^", "R8^"}) {
            if (v.rfind(mark, 0) == 0) return Expression(item, mark.size());
        }
        if (v == "{HL}" || v == "{IX}" || v == "{IY}") return Indirect(v.substr(1, 2));
        return Expression(item);
    }

    // The number of a byte register in the HD64180's opcodes, or -1.
    static int ByteRegister(std::string_view operand) {
        // The position in the table is the register's number, so "{HL}" gives 6; callers whose
        // instruction has no memory form must refuse it themselves.
        const auto row = std::find(std::begin(byteRegisterTable), std::end(byteRegisterTable), operand);
        return row == std::end(byteRegisterTable) ? -1 : static_cast<int>(row - std::begin(byteRegisterTable));
    }

    // An HD64180 instruction: as it is where the assembler knows it, else
    // its bytes with the instruction in a comment.
    StatementText Hd64180(std::string zilog, std::string bytes) const {
        if (state_.forms->knowsHd64180) return {std::move(zilog), {}, Effect::PlacesBytes, {}};
        // The caller supplies text and bytes for the same instruction, and the two must agree,
        // because the target decides which one is assembled.
        return {"DEFB " + bytes, zilog, Effect::PlacesBytes, {}};
    }

    // Writes the low eight bits with a leading 0 in every case, so that a first digit such as C is
    // not read as a name: 0x6C gives "06CH".
    static std::string Byte(int value) {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text = "0";
        text += digits[(value >> 4) & 15];
        text += digits[value & 15];
        return text + "H";
    }

    StatementState& state_;
    ExpressionContext context_;
};

// The common result: a line that places bytes and needs no comment beside it.
StatementText Bytes(std::string zilog) { return {std::move(zilog), {}, Effect::PlacesBytes, {}}; }

// The bytes of an ".ASCII" text: runs of plain characters in double quotes,
// the others (and "<value>") as numbers.
std::string AsciiBytes(const Item& item, const Writer& writer) {
    const std::string& text = item.text;
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') throw Unfaithful{item.offset};
    std::vector<std::string> parts;
    std::string run;
    // Does nothing when no run is open, so it can be called before each number and once more at
    // the end.
    auto endRun = [&] {
        if (!run.empty()) parts.push_back("\"" + run + "\"");
        run.clear();
    };
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '<') {
            const std::size_t close = text.find('>', i);
            // The ">" must come before the closing quote of the text.
            if (close == std::string::npos || close + 1 >= text.size()) throw Unfaithful{item.offset + i};
            endRun();
            // The value gets its own offset, one past the "<", so that a fault inside it is
            // reported in its place.
            parts.push_back(writer.Expression(Item{text.substr(i + 1, close - i - 1), item.offset + i + 1}));
            i = close;
            continue;
        }
        if (ch == '"') {
            // A doubled double quote stands for one.
            if (text[i + 1] != '"' || i + 2 >= text.size()) throw Unfaithful{item.offset + i};
            // Steps onto the second quote of the pair, which the test below then writes as the
            // number 34.
            ++i;
        }
        // Characters that some assembler reads as an escape or as the end of
        // the text go as numbers; a text of one character would be read as
        // a character constant, the same byte.
        const auto code = static_cast<unsigned char>(text[i]);
        // The run is closed around such a character: "IT'S" becomes DEFB "IT",39,"S".
        if (code < 0x20 || code > 0x7E || text[i] == '"' || text[i] == '\\' || text[i] == '\'' || text[i] == ';') {
            endRun();
            parts.push_back(std::to_string(code));
        } else {
            run += text[i];
        }
    }
    endRun();
    // An empty text would leave a DEFB without operands, so it is refused.
    if (parts.empty()) throw Unfaithful{item.offset};
    std::string out = "DEFB ";
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k > 0 ? "," : "") + parts[k];
    return out;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) out += (k > 0 ? "," : "") + items[k];
    return out;
}

}  // namespace

// The mnemonic must not be empty, since its first character is read without a test. The label
// serves .MACRO alone. Refusals carry an offset into the operands, or kAtMnemonic when the fault
// lies with the word or with the statement as a whole. The order of the tests below matters,
// because a special form must be tried before the general one that would also match it.
StatementText TranslateStatement(std::string_view mnemonicText, std::string_view operands, std::string_view label,
                                 StatementState& state) {
    const AssemblerForms& forms = *state.forms;
    const Writer writer(state);
    const std::string word = Upper(mnemonicText);
    // "JUMP,NE" splits into the mnemonic JUMP and the condition NZ; without a comma the whole word
    // is the mnemonic.
    const std::string mnemonic = word.substr(0, word.find(','));
    std::string condition;
    if (word.find(',') != std::string::npos) {
        const WordRow* row = Find(conditionTable, word.substr(word.find(',') + 1));
        if (row == nullptr) throw Unfaithful{kAtMnemonic};
        condition = row->zilog;
    }
    const std::vector<Item> items = SplitOperands(operands);
    std::vector<std::string> upper;
    for (const Item& item : items) upper.push_back(Upper(item.text));
    // Rebuilt from the trimmed items, so the table lookups do not depend on case or on blanks
    // around the commas in the source.
    std::string whole = mnemonic;
    for (std::size_t k = 0; k < upper.size(); ++k) whole += (k == 0 ? " " : ",") + upper[k];

    // ---- directives ----
    if (mnemonic.front() == '.') {
        if (std::find(std::begin(commentedTable), std::end(commentedTable), mnemonic) != std::end(commentedTable)) {
            // A .PROCSET without IO16BIT switches 16-bit I/O off again.
            if (mnemonic == ".PROCSET") state.io16 = whole.find("IO16BIT") != std::string::npos;
            if (mnemonic == ".BASE") {
                // The new radix is itself read in the one in force: in radix 16, ".BASE 10" means
                // 16 and changes nothing, while ".BASE 10'10" goes to ten.
                const long base = items.size() == 1 ? NumberValue(upper[0], state.base) : -1;
                if (base != 2 && base != 8 && base != 10 && base != 16) throw Unfaithful{items.empty() ? 0 : items[0].offset};
                state.base = static_cast<int>(base);
            }
            // The comment keeps the source's own spelling, not the upper-case copy.
            return {{}, std::string(mnemonicText) + (operands.empty() ? "" : "\t" + std::string(operands)), Effect::None, {}};
        }
        if (mnemonic == ".END") return {"END", {}, Effect::Ends, {}};
        if (mnemonic == ".LOC" && items.size() == 1) {
            // Returns no line, only the address, as an expression and as a number: ".LOC 16'8000"
            // gives 8000H and 32768. The number is -1 when the operand is more than one plain
            // number.
            return {{}, {}, Effect::Locates, writer.Expression(items[0]), NumberValue(upper[0], state.base)};
        }
        if (mnemonic == ".8" || mnemonic == ".16") {
            if (items.empty()) throw Unfaithful{0};
            std::vector<std::string> values;
            for (std::size_t k = 0; k < items.size(); ++k) {
                values.push_back(writer.Expression(items[k]));
                // "$" is where the statement begins only in its first item
                // for some assemblers; where it has moved on for the others.
                if (k > 0 && values.back().find('$') != std::string::npos) {
                    // The upper-case copy is as long as the item, so the place of APC in it is
                    // also its place in the source.
                    throw Unfaithful{items[k].offset + upper[k].find("APC")};
                }
            }
            return Bytes((mnemonic == ".8" ? "DEFB " : "DEFW ") + Joined(values));
        }
        if (mnemonic == ".ASCII" && items.size() == 1) return Bytes(AsciiBytes(items[0], writer));
        if (mnemonic == ".BLK.8" && items.size() == 1) {
            const std::string count = writer.Expression(items[0]);
            // The GNU assembler wants a count it knows at once; its ORG
            // fills the same zeros and takes one counted from "$".
            const bool fromHere = forms.target == TargetAssembler::Gnu && count.find('$') != std::string::npos;
            return {fromHere ? "ORG $+(" + count + ")" : "DEFS " + count, {}, Effect::Reserves, count,
                    NumberValue(upper[0], state.base)};
        }
        if (mnemonic == ".BLK.16" && items.size() == 1) {
            // The parentheses make the doubling cover the whole operand: "N+1" words must not
            // become 2*N+1 bytes.
            const std::string count = "2*(" + writer.Expression(items[0]) + ")";
            const long words = NumberValue(upper[0], state.base);
            // An unknown count must stay -1 and not be doubled; 16'10 words give 32.
            return {"DEFS " + count, {}, Effect::Reserves, count, words < 0 ? -1 : 2 * words};
        }
        if (mnemonic == ".FILL.8" && items.size() == 2) {
            return Bytes("DEFS " + writer.Expression(items[0]) + "," + writer.Expression(items[1]));
        }
        if (mnemonic == ".IF" && items.size() == 1) {
            // The one place where comparisons are let through: "N.EQ.2" becomes "N = 2" for pasmo
            // and "N == 2" for gas.
            return {std::string(forms.ifWord) + " " + writer.Expression(items[0], 0, ExpressionUse::Condition), {},
                    Effect::None, {}};
        }
        if (mnemonic == ".ELSE" && items.empty()) return {std::string(forms.elseWord), {}, Effect::None, {}};
        if (mnemonic == ".ENDIF" && items.empty()) return {std::string(forms.endifWord), {}, Effect::None, {}};
        if (mnemonic == ".INS" && !operands.empty()) {
            // The name is taken from the raw operand text, so its case and any commas in it
            // survive.
            std::string file(operands);
            while (!file.empty() && (file.back() == ' ' || file.back() == '\t')) file.pop_back();
            // A quote would close the quoted file name early.
            if (file.find('"') != std::string::npos) throw Unfaithful{file.find('"')};
            return {std::string(forms.includeWord) + " \"" + file + "\"", {}, Effect::None, {}};
        }
        if (mnemonic == ".ALIGN" && items.size() == 1 && !forms.alignWord.empty()) {
            return {std::string(forms.alignWord) + " " + writer.Expression(items[0]), {}, Effect::PlacesBytes, {}};
        }
        if (mnemonic == ".MACRO" && forms.macros && !label.empty()) {
            // Noted before any call is translated, because a call is recognised only by finding
            // its name in this list.
            state.macros.push_back(Upper(label));
            std::string parameters;
            for (const Item& item : items) {
                // Parameters go through the same spelling as names in expressions, so the macro's
                // body still refers to them.
                parameters += (parameters.empty() ? " " : ",") + NameText(item.text, forms);
            }
            return {std::string(forms.macroWord) + parameters, {}, Effect::None, {}};
        }
        if (mnemonic == ".ENDMACRO" && forms.macros && items.empty()) {
            return {std::string(forms.endMacroWord), {}, Effect::None, {}};
        }
        // Known directives with a wrong number of operands end here too, as do .ALIGN and macros
        // for an assembler whose row lacks them.
        throw Unfaithful{kAtMnemonic};
    }

    // ---- instructions without operands, or with fixed ones ----
    if (const WordRow* row = Find(statementTable, whole); row != nullptr && condition.empty()) {
        // Only without a condition: "RET,NE" also rebuilds to "RET", but must go on to the returns
        // below and become "RET NZ".
        return Bytes(std::string(row->zilog));
    }
    if (const Hd64180Row* row = FindRow(hd64180Table, whole)) {
        return writer.Hd64180(std::string(row->zilog), std::string(row->bytes));
    }
    if (const Hd64180Row* row = FindRow(i8085Table, whole)) {
        // These are bytes for each target, with the instruction in a comment.
        return {"DEFB " + std::string(row->bytes), std::string(row->zilog), Effect::PlacesBytes, {}};
    }

    // ---- jumps, calls and returns ----
    const std::string cc = condition.empty() ? "" : condition + ",";
    if (mnemonic == "JUMP" && items.size() == 1) {
        const bool relative = upper[0].rfind("R8^", 0) == 0;
        // JR exists only without a condition or with these four; turning the others into JP would
        // change the length of the code.
        if (relative && !condition.empty() && condition != "Z" && condition != "NZ" && condition != "C" &&
            condition != "NC") {
            throw Unfaithful{kAtMnemonic};
        }
        // "JUMP,NE R8^LOOP" gives "JR NZ,LOOP" for pasmo; any target not marked R8^ becomes a JP.
        return Bytes((relative ? "JR " : "JP ") + cc + writer.Target(items[0]));
    }
    if (mnemonic == "CALL" && items.size() == 1) return Bytes("CALL " + cc + writer.Target(items[0]));
    if (mnemonic == "RET" && items.empty()) return Bytes("RET " + condition);  // "RET" alone stands in the table
    if (mnemonic == "DJ" && condition == "NZ" && items.size() == 2 && upper[0] == "B") {
        // Takes "DJ,NE B,R8^LOOP", with the counter B named in VEXA and implied in Zilog.
        return Bytes("DJNZ " + writer.Target(items[1]));
    }
    // Nothing below looks at the condition, so a statement that still has one must stop here or it
    // would lose it silently.
    if (!condition.empty()) throw Unfaithful{kAtMnemonic};
    if (mnemonic == "RST" && items.size() == 1) {
        std::string address = writer.Expression(items[0]);
        if (!address.empty() && address[0] == '+') address.erase(0, 1);
        if (NamesDefined(address, state)) return Bytes("RST " + address);
        // A name defined further down goes into a byte expression: RST's opcode is 0C7H plus the
        // address, so 18H gives 0DFH. This is why the leading "+" was removed above.
        return {"DEFB 0C7H+" + address, "RST " + address, Effect::PlacesBytes, {}};
    }
    if (mnemonic == "MUL" && items.size() == 3 && (upper[2] == "BC" || upper[2] == "DE" || upper[2] == "HL" || upper[2] == "SP")) {
        // The pair's number goes into bits 4 and 5 of the second byte: HL is 2, so 0x4C + 32 gives
        // 06CH. The test above lets only SP through as the remaining case.
        const int pair = upper[2] == "BC" ? 0 : upper[2] == "DE" ? 1 : upper[2] == "HL" ? 2 : 3;
        return writer.Hd64180("MLT " + upper[2], "0EDH," + Writer::Byte(0x4C + 16 * pair));
    }

    if (items.size() == 1) {
        const std::string& v = upper[0];
        if (mnemonic == "TEST" && (v == "${C}" || v == "${BC}")) {
            if (forms.knowsInFlags) return Bytes("IN F,(C)");
            return {"DEFB 0EDH,070H", "IN F,(C)", Effect::PlacesBytes, {}};
        }
        // The HD64180's IN0 (n), which sets the flags only: no assembler
        // has a form for it.
        if (mnemonic == "TEST" && v[0] == '$') {
            // The port follows the opcode as a byte; the first character, "$", is skipped.
            return {"DEFB 0EDH,030H," + writer.Expression(items[0], 1), "IN0 (" + writer.Expression(items[0], 1) + ")",
                    Effect::PlacesBytes, {}};
        }
        const std::size_t bit = v.find(":#");
        if (bit != std::string::npos) {
            if (const WordRow* row = Find(bitTable, mnemonic)) {
                const std::string number = writer.Expression(items[0], bit + 2);
                // The target keeps the item's offset, as it is the start of the same text: "A:#3"
                // splits into A and the number 3.
                const Item target{items[0].text.substr(0, bit), items[0].offset};
                const std::string zilog = std::string(row->zilog) + " " + number + "," + writer.Operand(target);
                if (NamesDefined(number, state)) return Bytes(zilog);
                // A bit number defined further down: the bytes, which may
                // name it.
                const std::string targetText = Upper(target.text);
                const int reg = Writer::ByteRegister(targetText);
                // The opcode is the base, plus the register number, plus eight times the bit. "SET
                // B:#N" gives 0C0H+8*(N), which is 0D8H when N is 3. An indexed operand takes slot
                // 6, the one for memory.
                const int base = row->zilog == "BIT" ? 0x40 : row->zilog == "RES" ? 0x80 : 0xC0;
                const std::string opcode = Writer::Byte(base + (reg < 0 ? 6 : reg)) + "+8*(" + number + ")";
                if (reg >= 0) return {"DEFB 0CBH," + opcode, zilog, Effect::PlacesBytes, {}};
                // Only indexed memory is left to encode; any other operand is refused.
                if (targetText.rfind("{IX}", 0) != 0 && targetText.rfind("{IY}", 0) != 0) throw Unfaithful{target.offset};
                std::string offset = writer.Displacement(target);
                // Cuts a negative displacement to one byte, -5 to 0FBH. With byteDisplacement set,
                // Displacement has already wrapped a named one.
                if (!state.forms->byteDisplacement) offset = "(" + offset + ") & 0FFH";
                // An indexed bit operation has its displacement before the opcode, not after it.
                // The third character of "{IX}" or "{IY}" selects the prefix.
                return {"DEFB " + std::string(targetText[2] == 'X' ? "0DDH" : "0FDH") + ",0CBH," + offset + "," + opcode,
                        zilog, Effect::PlacesBytes, {}};
            }
        }
        if (const WordRow* row = Find(singleTable, mnemonic)) {
            // Comes after the bit operations and the TEST forms, so only plain one-operand
            // instructions get here: "INC {HL}" becomes "INC (HL)".
            return Bytes(std::string(row->zilog) + " " + writer.Operand(items[0]));
        }
    }
    if (items.size() == 2) {
        const Item& source = items[0];
        const Item& destination = items[1];
        const std::string& from = upper[0];
        const std::string& to = upper[1];
        if (mnemonic == "TEST" && (to == "${C}" || to == "${BC}") && from[0] == '#') {
            const std::string value = writer.Expression(source, 1);
            // The value is placed as the third byte, after the two of the opcode.
            return writer.Hd64180("TSTIO " + value, "0EDH,074H," + value);
        }
        if (mnemonic == "TEST" && to == "A") {
            if (from[0] == '#') {
                const std::string value = writer.Expression(source, 1);
                return writer.Hd64180("TST " + value, "0EDH,064H," + value);
            }
            const int reg = Writer::ByteRegister(from);
            if (reg < 0) throw Unfaithful{source.offset};
            // The register number sits in bits 3 to 5: {HL} is 6, so 0x04 + 48 gives 034H.
            return writer.Hd64180("TST " + writer.Operand(source), "0EDH," + Writer::Byte(0x04 + 8 * reg));
        }
        if (const WordRow* row = Find(accumulatorTable, mnemonic); row != nullptr && to == "A") {
            return Bytes(std::string(row->zilog) + " " + writer.Operand(source));
        }
        // Ports: "${C}" ("${BC}" with 16-bit I/O) is port C; "${A}n" is the
        // Z80's port n with 16-bit I/O, where a plain "$n" is the HD64180's;
        // with 8-bit I/O a plain "$n" with register A is the Z80's.
        if (mnemonic == "MOVE" && from[0] == '$') {
            // Must come before the numbered ports, since "{C}" is no expression and would be
            // refused there.
            if (from == "${C}" || from == "${BC}") return Bytes("IN " + writer.Operand(destination) + ",(C)");
            // With 8-bit I/O, "MOVE $16'10,A" is "IN A,(10H)". With 16-bit I/O the same text is
            // IN0, and only "${A}16'10" gives the Z80's instruction.
            const bool z80 = to == "A" && (!state.io16 || from.substr(0, 4) == "${A}");
            const std::size_t skip = from.substr(0, 4) == "${A}" ? 4 : 1;
            const std::string port = writer.Expression(source, skip);
            if (z80) return Bytes("IN A,(" + port + ")");
            const int reg = Writer::ByteRegister(to);
            // IN0 takes a byte register; {HL}, number 6, is refused although it has a number.
            if (reg < 0 || reg == 6) throw Unfaithful{destination.offset};
            // For A, number 7, the second byte is 8*7, written 038H, and the port follows it.
            return writer.Hd64180("IN0 " + to + ",(" + port + ")", "0EDH," + Writer::Byte(8 * reg) + "," + port);
        }
        if (mnemonic == "MOVE" && to[0] == '$') {
            if (to == "${C}" || to == "${BC}") return Bytes("OUT (C)," + writer.Operand(source));
            // The mirror of the input case, with the register now as the source; both must read
            // the I/O mode alike.
            const bool z80 = from == "A" && (!state.io16 || to.substr(0, 4) == "${A}");
            const std::size_t skip = to.substr(0, 4) == "${A}" ? 4 : 1;
            const std::string port = writer.Expression(destination, skip);
            if (z80) return Bytes("OUT (" + port + "),A");
            const int reg = Writer::ByteRegister(from);
            if (reg < 0 || reg == 6) throw Unfaithful{source.offset};
            // One above the opcode of the matching IN0: register A gives 039H.
            return writer.Hd64180("OUT0 (" + port + ")," + from, "0EDH," + Writer::Byte(8 * reg + 1) + "," + port);
        }
        // An exchange is the same either way round; the assemblers take the
        // stack or DE first.
        if (mnemonic == "EX" && (from == "{SP}" || from == "DE")) {
            // Kept in the order written. The other way round, "EX HL,DE", is left to the swap
            // below, which also yields "EX DE,HL".
            return Bytes("EX " + writer.Operand(source) + "," + writer.Operand(destination));
        }
        if (const WordRow* row = Find(swappedTable, mnemonic)) {
            return Bytes(std::string(row->zilog) + " " + writer.Operand(destination) + "," + writer.Operand(source));
        }
    }
    // A macro defined further up, called with expressions.
    if (std::find(state.macros.begin(), state.macros.end(), mnemonic) != state.macros.end()) {
        // Tried last, so a statement that an instruction form above accepts is not taken for a
        // macro call. Each argument must be an expression: a register name or a "#" value is
        // refused.
        std::vector<std::string> values;
        for (const Item& item : items) values.push_back(writer.Expression(item));
        return Bytes(mnemonic + (values.empty() ? "" : " " + Joined(values)));
    }
    throw Unfaithful{kAtMnemonic};
}

}  // namespace vexa::to_zilog

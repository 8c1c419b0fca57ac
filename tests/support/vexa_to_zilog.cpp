// VEXA back to the Zilog syntax of the GNU assembler for Z80, by tables of
// words, and the runner for that assembler.
#include "vexa_to_zilog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <unistd.h>

namespace vexa::test {

namespace {

struct WordRow {
    std::string_view vexa;
    std::string_view zilog;
};

// Whole statements: mnemonic and operand as VEXA writes them.
constexpr WordRow statementTable[] = {
    {"NOTC", "CCF"},         {"IOFF", "DI"},          {"ION", "EI"},           {"WAIT", "HALT"},
    {"SETC", "SCF"},         {"SLEEP", "SLP"},        {"OUTDM", "OTDM"},       {"OUTDR", "OTDR"},
    {"OUTIM", "OTIM"},       {"OUTIR", "OTIR"},       {"OUTDMR", "OTDMR"},     {"OUTIMR", "OTIMR"},
    {"NOT A", "CPL"},        {"DAA A", "DAA"},        {"NEG A", "NEG"},        {"RLC A", "RLA"},
    {"RRC A", "RRA"},        {"RL A", "RLCA"},        {"RR A", "RRCA"},        {"RLD A{HL}", "RLD"},
    {"RRD A{HL}", "RRD"},    {"EX BL", "EXX"},        {"EX AF", "EX AF,AF'"},  {"IM0", "IM 0"},
    {"IM1", "IM 1"},         {"IM2", "IM 2"},
};
static_assert(std::size(statementTable) == 26);

// Mnemonics whose operands are written destination first in Zilog.
constexpr WordRow swappedTable[] = {
    {"MOVE", "LD"}, {"ADD", "ADD"}, {"ADDC", "ADC"}, {"SUBC", "SBC"}, {"EX", "EX"},
};
static_assert(std::size(swappedTable) == 5);

// Operations on the accumulator, written "x,A" in VEXA; "TEST x,${C}" is
// the port test.
constexpr WordRow accumulatorTable[] = {
    {"AND", "AND"}, {"OR", "OR"}, {"XOR", "XOR"}, {"SUB", "SUB"}, {"COMP", "CP"}, {"TEST", "TST"},
};
static_assert(std::size(accumulatorTable) == 6);

// One operand; the rotations trade names, and a "Z" in front marks the
// rotation of register A by the two-byte instruction.
constexpr WordRow singleTable[] = {
    {"INC", "INC"}, {"DEC", "DEC"}, {"PUSH", "PUSH"}, {"POP", "POP"}, {"RL", "RLC"},   {"RLC", "RL"},
    {"RR", "RRC"},  {"RRC", "RR"},  {"SL", "SLA"},    {"ASR", "SRA"}, {"SR", "SRL"},   {"ZRL", "RLC"},
    {"ZRLC", "RL"}, {"ZRR", "RRC"}, {"ZRRC", "RR"},   {"RST", "RST"},
};
static_assert(std::size(singleTable) == 16);

// Bit operations "r:#b".
constexpr WordRow bitTable[] = {{"TEST", "BIT"}, {"CLR", "RES"}, {"SET", "SET"}};
static_assert(std::size(bitTable) == 3);

constexpr WordRow conditionTable[] = {
    {"EQ", "Z"}, {"NE", "NZ"}, {"CS", "C"}, {"CC", "NC"}, {"PL", "P"}, {"MI", "M"}, {"PO", "PO"}, {"PE", "PE"},
};
static_assert(std::size(conditionTable) == 8);

constexpr WordRow operatorTable[] = {
    {".AND.", "&"}, {".OR.", "|"}, {".NOT.", "~"}, {".EQ.", "=="}, {".GT.", ">"}, {".LT.", "<"},
    {".SR.", ">>"}, {".SL.", "<<"},
};
static_assert(std::size(operatorTable) == 8);

// Radix prefixes and the suffix the assembler takes for them.
struct RadixRow {
    std::string_view prefix;
    std::string_view suffix;
};
constexpr RadixRow radixTable[] = {{"16'", "H"}, {"10'", ""}, {"8'", "Q"}, {"2'", "B"}};
static_assert(std::size(radixTable) == 4);

constexpr std::string_view registerTable[] = {
    "A", "B", "C", "D", "E", "H", "L", "I", "R", "AF", "BC", "DE", "HL", "SP", "IX", "IY",
};
static_assert(std::size(registerTable) == 16);

template <std::size_t N>
const WordRow* Find(const WordRow (&table)[N], std::string_view vexa) {
    const auto row = std::find_if(std::begin(table), std::end(table), [&](const WordRow& r) { return r.vexa == vexa; });
    return row == std::end(table) ? nullptr : row;
}

bool IsNameStart(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '?' || ch == '_'; }
bool IsNamePart(char ch) { return IsNameStart(ch) || std::isdigit(static_cast<unsigned char>(ch)); }
char Upper(char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); }

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A VEXA expression in the assembler's syntax.
std::string Expression(std::string_view e) {
    std::string out;
    std::size_t i = 0;
    while (i < e.size()) {
        const char ch = e[i];
        if (ch == '"') {
            // A character constant, as its code (the assembler's quotes
            // would need escapes for some); a double quote inside stands doubled.
            if (e.substr(i, 4) == "\"\"\"\"") {
                out += std::to_string(static_cast<int>('"'));
                i += 4;
            } else {
                if (i + 1 < e.size()) out += std::to_string(static_cast<unsigned char>(e[i + 1]));
                i += 3;
            }
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            const auto radix = std::find_if(std::begin(radixTable), std::end(radixTable),
                                            [&](const RadixRow& r) { return e.substr(i, r.prefix.size()) == r.prefix; });
            std::size_t end = i;
            if (radix != std::end(radixTable)) end += radix->prefix.size();
            const std::size_t digits = end;
            while (end < e.size() && std::isxdigit(static_cast<unsigned char>(e[end]))) ++end;
            if (radix == std::end(radixTable)) {
                out += e.substr(i, end - i);
            } else {
                out += '0';  // a hexadecimal number must not begin with a letter
                out += e.substr(digits, end - digits);
                out += radix->suffix;
            }
            i = end;
            continue;
        }
        if (IsNameStart(ch)) {
            std::size_t end = i;
            std::string name;
            while (end < e.size() && IsNamePart(e[end])) name += Upper(e[end++]);
            if (name == "APC") {
                out += '$';
            } else {
                for (const char c : name) out += c == '?' ? std::string("Q_") : std::string(1, c);
            }
            i = end;
            continue;
        }
        if (ch == '.') {
            const auto op = std::find_if(std::begin(operatorTable), std::end(operatorTable),
                                         [&](const WordRow& r) { return e.substr(i, r.vexa.size()) == r.vexa; });
            if (op != std::end(operatorTable)) {
                out += op->zilog;
                i += op->vexa.size();
                continue;
            }
        }
        // Blanks beside operators carry no meaning in VEXA; the assembler
        // takes none inside an indexed operand.
        if (ch != ' ' && ch != '\t') out += ch;
        ++i;
    }
    return out;
}

bool IsRegister(std::string_view operand) {
    return std::find(std::begin(registerTable), std::end(registerTable), operand) != std::end(registerTable);
}

// A VEXA operand; a plain expression is a memory address where `memory`.
std::string Operand(std::string_view v, bool memory) {
    if (v.empty()) return {};
    if (IsRegister(v)) return std::string(v);
    if (v[0] == '#') return Expression(v.substr(1));
    if (v == "${C}" || v == "${BC}") return "(C)";
    if (v.substr(0, 4) == "${A}") return "(" + Expression(v.substr(4)) + ")";
    if (v[0] == '$') return "(" + Expression(v.substr(1)) + ")";
    if (v.substr(0, 4) == "{IX}" || v.substr(0, 4) == "{IY}") {
        return "(" + std::string(v.substr(1, 2)) + Expression(v.substr(4)) + ")";
    }
    if (v[0] == '{' && v.back() == '}') return "(" + std::string(v.substr(1, v.size() - 2)) + ")";
    return memory ? "(" + Expression(v) + ")" : Expression(v);
}

// Splits at the commas outside quotes.
std::vector<std::string> SplitOperands(std::string_view text) {
    std::vector<std::string> parts;
    if (Trim(text).empty()) return parts;
    std::string current;
    bool quoted = false;
    for (const char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (ch == ',' && !quoted) {
            parts.push_back(Trim(current));
            current.clear();
        } else {
            current += ch;
        }
    }
    parts.push_back(Trim(current));
    return parts;
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? std::string(separator) : "") + items[i];
    return out;
}

// The bytes of an ".ASCII" text as a DEFB list of numbers.
std::string AsciiBytes(std::string_view operand) {
    std::vector<std::string> bytes;
    const std::string text = Trim(operand);
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '<') {
            // A byte by its value: <16'88>.
            const std::size_t close = text.find('>', i);
            bytes.push_back(Expression(text.substr(i + 1, close - i - 1)));
            i = close;
            continue;
        }
        if (text[i] == '"') ++i;  // a doubled double quote stands for one
        bytes.push_back(std::to_string(static_cast<unsigned char>(text[i])));
    }
    return "DEFB " + Joined(bytes, ",");
}

// A label at the first byte of the text section.
constexpr std::string_view kSectionStart = "SECTION_START_";

// A jump target without the width mark in front: "16^" (absolute) or "R8^" (relative).
std::string Target(const std::string& operand) {
    for (const std::string_view mark : {"16^", "R8^"}) {
        if (operand.rfind(mark, 0) == 0) return operand.substr(mark.size());
    }
    return operand;
}

// One statement: mnemonic (with its condition) and operand text. Empty when
// it has no Zilog form here.
std::optional<std::string> Statement(const std::string& word, const std::string& operands, bool io16) {
    const std::string mnemonic = word.substr(0, word.find(','));
    const std::string condition =
        word.find(',') == std::string::npos ? "" : std::string(Find(conditionTable, word.substr(word.find(',') + 1))
                                                                   ? Find(conditionTable, word.substr(word.find(',') + 1))->zilog
                                                                   : "?");
    const std::vector<std::string> items = SplitOperands(operands);
    const std::string whole = Trim(mnemonic + " " + Joined(items, ","));
    if (const WordRow* row = Find(statementTable, whole)) return std::string(row->zilog);
    // The 8085's own instructions, which the assembler does not know.
    if (whole == "RIM A") return std::string("DEFB 20H");
    if (whole == "SIM A") return std::string("DEFB 30H");

    // Directives; the title, the processor set and the radix change nothing here.
    if (mnemonic == ".PROC" || mnemonic == ".START" || mnemonic == ".END" || mnemonic == ".TITLE" ||
        mnemonic == ".PROCSET" || mnemonic == ".BASE") {
        return std::string();
    }
    if (mnemonic == ".IF") return ".if " + Expression(operands);
    if (mnemonic == ".ENDIF") return ".endif";
    if (mnemonic == ".8" || mnemonic == ".16") {
        std::vector<std::string> values;
        for (const std::string& item : items) values.push_back(Expression(item));
        return (mnemonic == ".8" ? "DEFB " : "DEFW ") + Joined(values, ",");
    }
    if (mnemonic == ".ASCII") return AsciiBytes(operands);
    if (mnemonic == ".BLK.8" && items.size() == 1) return "DEFS " + Expression(items[0]);
    if (mnemonic == ".BLK.16" && items.size() == 1) return "DEFS 2*(" + Expression(items[0]) + ")";
    if (mnemonic == ".FILL.8" && items.size() == 2) return "DEFS " + Expression(items[0]) + "," + Expression(items[1]);

    // Jumps, calls and returns.
    const std::string cc = condition.empty() ? "" : condition + ",";
    if (mnemonic == "JUMP" && items.size() == 1) {
        const bool relative = items[0].rfind("R8^", 0) == 0;
        return (relative ? "JR " : "JP ") + cc + Operand(Target(items[0]), false);
    }
    if (mnemonic == "CALL" && items.size() == 1) return "CALL " + cc + Operand(Target(items[0]), false);
    if (mnemonic == "RET" && items.empty()) return condition.empty() ? "RET" : "RET " + condition;
    if (mnemonic == "DJ" && condition == "NZ" && items.size() == 2 && items[0] == "B") {
        return "DJNZ " + Expression(Target(items[1]));
    }

    if (items.size() == 1) {
        const std::string& v = items[0];
        if (mnemonic == "TEST" && (v == "${C}" || v == "${BC}")) return std::string("IN F,(C)");
        // The HD64180's IN0 (n), which sets the flags only: the assembler
        // has no form for it.
        if (mnemonic == "TEST" && v[0] == '$') return "DEFB 0EDH,030H," + Expression(v.substr(1));
        const std::size_t bit = v.find(":#");
        if (bit != std::string::npos) {
            if (const WordRow* row = Find(bitTable, mnemonic)) {
                return std::string(row->zilog) + " " + Expression(v.substr(bit + 2)) + "," + Operand(v.substr(0, bit), true);
            }
        }
        if (const WordRow* row = Find(singleTable, mnemonic)) {
            return std::string(row->zilog) + " " + (mnemonic == "RST" ? Expression(v) : Operand(v, true));
        }
    }
    if (items.size() == 2) {
        const std::string& source = items[0];
        const std::string& destination = items[1];
        if (mnemonic == "TEST" && (destination == "${C}" || destination == "${BC}")) {
            return "TSTIO " + Operand(source, false);
        }
        if (const WordRow* row = Find(accumulatorTable, mnemonic); row != nullptr && destination == "A") {
            return std::string(row->zilog) + " " + Operand(source, true);
        }
        // Ports: "${C}" ("${BC}" with 16-bit I/O) is port C; "${A}n" is the
        // Z80's port n with 16-bit I/O, where a plain "$n" is the HD64180's;
        // with 8-bit I/O a plain "$n" with register A is the Z80's.
        if (mnemonic == "MOVE" && source[0] == '$') {
            if (source == "${C}" || source == "${BC}") return "IN " + destination + ",(C)";
            const bool z80 = destination == "A" && (!io16 || source.substr(0, 4) == "${A}");
            return (z80 ? "IN A," : "IN0 " + destination + ",") + Operand(source, true);
        }
        if (mnemonic == "MOVE" && destination[0] == '$') {
            if (destination == "${C}" || destination == "${BC}") return "OUT (C)," + source;
            const bool z80 = source == "A" && (!io16 || destination.substr(0, 4) == "${A}");
            return (z80 ? "OUT " : "OUT0 ") + Operand(destination, true) + "," + source;
        }
        // An exchange is the same either way round; the assembler takes the
        // stack or DE first.
        if (mnemonic == "EX" && (source == "{SP}" || source == "DE")) {
            return "EX " + Operand(source, true) + "," + Operand(destination, true);
        }
        if (const WordRow* row = Find(swappedTable, mnemonic)) {
            return std::string(row->zilog) + " " + Operand(destination, true) + "," + Operand(source, true);
        }
    }
    if (mnemonic == "MUL" && items.size() == 3) return "MLT " + items[2];
    if (items.empty() && std::all_of(mnemonic.begin(), mnemonic.end(), [](char c) { return IsNamePart(c); })) {
        return mnemonic;  // the same word in both (NOP, LDIR, RETI, ...)
    }
    return std::nullopt;
}

}  // namespace

BackTranslation VexaToZilog(std::string_view vexa) {
    BackTranslation result;
    // The statements from one ".LOC" to the next. One that places bytes is
    // assembled where its ".LOC" says; one of labels and reserved storage
    // only (the located labels and the variables of a disassembly) defines
    // them in the absolute section, so that they place no bytes.
    struct Stretch {
        std::string location;  // empty before the first ".LOC"
        std::string zilog;
        bool placesBytes = false;
    };
    std::vector<Stretch> stretches(1);
    std::string equates;
    // The I/O width, from the ".PROCSET" line: it tells the ports apart.
    bool io16 = false;
    int statementStarts = 0;
    std::istringstream lines{std::string(vexa)};
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The comment, outside quotes.
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == ';' && !quoted) {
                line.erase(i);
                break;
            }
        }
        std::string label;
        std::string rest = line;
        // A label may stand after blanks, with its colon.
        if (const std::size_t first = line.find_first_not_of(" \t"); first != 0 && first != std::string::npos) {
            std::size_t end = first;
            while (end < line.size() && IsNamePart(line[end])) ++end;
            if (end > first && end < line.size() && line[end] == ':') line.erase(0, first);
        }
        if (!line.empty() && !std::isspace(static_cast<unsigned char>(line[0]))) {
            std::size_t end = 0;
            while (end < line.size() && IsNamePart(line[end])) ++end;
            if (end == 0) {
                result.unknownLines.push_back(line);
                continue;
            }
            label = Expression(line.substr(0, end));
            rest = line.substr(end);
            if (!rest.empty() && rest[0] == ':') {
                rest.erase(0, 1);
            } else {
                // A definition: NAME = value, NAME == value.
                std::string value = Trim(rest);
                value.erase(0, value.find_first_not_of('='));
                // Ahead of every statement: an operand that must be a
                // constant (RST) may name a value defined further down. A
                // value of APC stays where it is defined.
                const std::string definition = label + " = " + Expression(Trim(value)) + "\n";
                if (definition.find('$') != std::string::npos) {
                    stretches.back().zilog += definition;
                } else {
                    equates += definition;
                }
                continue;
            }
        }
        rest = Trim(rest);
        std::string word = rest.substr(0, rest.find_first_of(" \t"));
        const std::string operands = word.size() < rest.size() ? rest.substr(word.size()) : "";
        // A macro definition: the assembler's own, named by the label.
        if (word == ".MACRO" || word == ".ENDMACRO") {
            stretches.back().zilog += word == ".ENDMACRO" ? "\t.endm\n" : "\t.macro " + label + " " + Trim(operands) + "\n";
            continue;
        }
        if (word == ".LOC") {
            stretches.push_back({Expression(Trim(operands)), label.empty() ? "" : label + ":\n"});
            continue;
        }
        std::string statement;
        if (!word.empty()) {
            if (word == ".PROCSET") io16 = operands.find("IO16BIT") != std::string::npos;
            const std::optional<std::string> zilog = Statement(word, operands, io16);
            if (!zilog) {
                result.unknownLines.push_back(line);
                continue;
            }
            statement = *zilog;
            // APC is where the statement begins, also in the later items of
            // a data list, where the assembler's "$" has moved on: a label
            // of its own stands for it.
            const bool dataList = statement.rfind("DEFB ", 0) == 0 || statement.rfind("DEFW ", 0) == 0;
            if (dataList && statement.find('$') != std::string::npos) {
                const std::string start = "STATEMENT_START_" + std::to_string(++statementStarts);
                for (std::size_t at = statement.find('$'); at != std::string::npos; at = statement.find('$', at)) {
                    statement.replace(at, 1, start);
                }
                stretches.back().zilog += start + ":\n";
            }
        }
        // Storage reserved without a value places no bytes; a fill does.
        const bool reserves = statement.rfind("DEFS ", 0) == 0 && statement.find(',') == std::string::npos;
        if (!statement.empty() && !reserves) stretches.back().placesBytes = true;
        stretches.back().zilog += (label.empty() ? "" : label + ":") + (statement.empty() ? "" : "\t" + statement) + "\n";
        // What follows the end is not assembled.
        if (word == ".END") break;
    }
    // A relative jump must reach a place of the section: the equates that
    // one names are counted from the section's first byte.
    std::set<std::string> relativeTargets;
    for (const Stretch& stretch : stretches) {
        std::istringstream assembled(stretch.zilog);
        for (std::string statement; std::getline(assembled, statement);) {
            const std::size_t jump = statement.find_first_of("JD");
            if (jump == std::string::npos || (statement.compare(jump, 3, "JR ") != 0 && statement.compare(jump, 5, "DJNZ ") != 0)) {
                continue;
            }
            const std::size_t target = statement.find_last_of(", ") + 1;
            relativeTargets.insert(statement.substr(target));
        }
    }
    result.zilog = "\t.text\n" + std::string(kSectionStart) + ":\n";
    std::istringstream definitions(equates);
    for (std::string definition; std::getline(definitions, definition);) {
        const std::string name = definition.substr(0, definition.find(' '));
        if (relativeTargets.count(name) != 0) {
            definition.insert(definition.find("= ") + 2, std::string(kSectionStart) + "+");
        }
        result.zilog += definition + "\n";
    }
    bool absolute = false;
    for (const Stretch& stretch : stretches) {
        if (!stretch.location.empty()) {
            if (stretch.placesBytes) {
                if (absolute) result.zilog += "\t.text\n";
                result.zilog += "\tORG " + stretch.location + "\n";
                absolute = false;
            } else {
                result.zilog += "\t.struct " + stretch.location + "\n";
                absolute = true;
            }
        }
        result.zilog += stretch.zilog;
    }
    return result;
}

std::optional<GnuAssembler> FindGnuAssembler() {
    for (const char* command : {"z80-unknown-coff-as", "z80-unknown-elf-as"}) {
        const std::string probe = std::string("command -v ") + command + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            std::string objcopy = command;
            objcopy.replace(objcopy.size() - 2, 2, "objcopy");
            return GnuAssembler{command, objcopy};
        }
    }
    return std::nullopt;
}

Assembly Assemble(const GnuAssembler& tools, std::string_view source, bool z180) {
    namespace fs = std::filesystem;
    Assembly result;
    const fs::path directory = fs::temp_directory_path() / ("vexa_round_trip_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path input = directory / "source.s";
    const fs::path object = directory / "source.o";
    const fs::path image = directory / "source.bin";
    const fs::path messages = directory / "messages.txt";
    std::ofstream(input, std::ios::binary) << source;
    const std::string assemble = tools.assembler + (z180 ? " -march=z180+infc" : "") + " -o " + object.string() + " " +
                                 input.string() + " >" + messages.string() + " 2>&1";
    const std::string copy = tools.objcopy + " -O binary " + object.string() + " " + image.string() + " >>" +
                             messages.string() + " 2>&1";
    result.ok = std::system(assemble.c_str()) == 0 && std::system(copy.c_str()) == 0;
    std::ostringstream bytes;
    bytes << std::ifstream(image, std::ios::binary).rdbuf();
    result.bytes = bytes.str();
    std::ostringstream said;
    said << std::ifstream(messages).rdbuf();
    result.messages = said.str();
    fs::remove_all(directory);
    return result;
}

}  // namespace vexa::test

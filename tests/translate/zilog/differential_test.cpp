// The translator against real assemblers. Statements generated in the
// notations that pasmo, z80asm and the GNU assembler read, and the example
// sources that come with them, are assembled by each assembler that accepts
// them; their translation, with and without "/x", is turned back into the
// GNU assembler's syntax and assembled again. The bytes must be those the
// assemblers agree on, or the translation must carry an error mark.
//
// Where the assemblers that accept a statement read it differently, the
// reading of most of them counts; with no such majority (one against one)
// only a mark will do. Some readings are left out by design:
// - the GNU assembler keeps the backslashes of a double-quoted text in DB,
//   where pasmo and z80asm read C escapes, and the translator follows them;
// - z80asm takes what it does not know for something else instead of
//   refusing it: a radix letter with its quote ("H'1F", Zilog's notation)
//   for the alternate register, a dotted operator (".SHR.") for nothing,
//   Zilog's NOT ("\\1") and "ADC A" (the short form of ADC A,A) for an
//   instruction on IXL (DD 8D);
// - pasmo and z80asm know only the Z80's instructions, and pasmo takes an
//   HD64180 mnemonic alone ("SLP") for a label: for those instructions
//   only the GNU assembler (told of the HD64180) counts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/real_assemblers.h"
#include "tests/support/vexa_to_zilog.h"
#include "tests/support/zilog_statements.h"
#include "zilog_run.h"

namespace vexa::zilog {
namespace {

using test::AssembleWith;
using test::AssemblerKind;
using test::RealAssembler;

// A fixed seed and a count that keeps the test to seconds; the environment
// variables VEXA_DIFFERENTIAL_SEED and VEXA_DIFFERENTIAL_COUNT try others.
constexpr std::uint64_t kSeed = 22;
constexpr int kStatements = 250;

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* value = std::getenv(name);
    return value == nullptr ? otherwise : std::strtoull(value, nullptr, 10);
}

bool Marked(const Translation& translation) { return ErrorCount(translation) != 0; }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// The words of a line's statement, without its label and comment.
std::vector<std::string> StatementWords(const std::string& line) {
    std::string statement = line.substr(0, line.find(';'));
    if (!statement.empty() && !std::isspace(static_cast<unsigned char>(statement[0]))) {
        const std::size_t colon = statement.find(':');
        statement = colon == std::string::npos ? statement : statement.substr(colon + 1);
    }
    std::istringstream words(statement);
    std::vector<std::string> result;
    for (std::string word; words >> word;) result.push_back(word);
    return result;
}

// What the assemblers make of a source: the bytes of each that accepts it.
struct Readings {
    std::vector<std::pair<std::string, std::string>> bytesBy;  // assembler name, bytes
    // The bytes most of them give; empty `agreed` with accepted readings
    // means no majority.
    bool any = false;
    bool agreed = false;
    // Whether the GNU assembler, which assembles the back-translation,
    // assembles the source itself.
    bool gnuAccepts = false;
    std::string bytes;

    std::string Describe() const {
        std::string text;
        for (const auto& [name, image] : bytesBy) {
            text += "  " + name + ": " + std::to_string(image.size()) + " bytes:";
            for (const unsigned char byte : image.substr(0, 48)) {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                text += ' ';
                text += kDigits[byte >> 4];
                text += kDigits[byte & 15];
            }
            text += '\n';
        }
        return text;
    }
};

// Whether a backslash stands in a double-quoted text of the source.
bool EscapesInDoubleQuotes(std::string_view source) {
    bool quoted = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char ch = source[i];
        if (ch == '\n') quoted = false;
        if (quoted && ch == '\\') return true;
        if (!quoted && ch == ';') i = source.find('\n', i) - 1;  // a comment
        if (!quoted && ch == '\'' && i + 2 < source.size() && source[i + 2] == '\'') i += 2;
        if (ch == '"') quoted = !quoted;
    }
    return false;
}

// Whether a statement of the source is an HD64180 instruction.
bool UsesHd64180(std::string_view source) {
    std::string upper(source);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::istringstream words(upper);
    for (std::string word; words >> word;) {
        for (const std::string_view mnemonic : {"SLP", "OTIM", "OTIMR", "OTDM", "OTDMR", "IN0", "OUT0", "MLT", "TST", "TSTIO"}) {
            if (word == mnemonic) return true;
        }
    }
    return false;
}

// Whether the source holds a form that z80asm takes for something else.
bool MisreadByZ80asm(std::string_view source) {
    for (std::size_t i = 1; i + 1 < source.size(); ++i) {
        const char before = static_cast<char>(std::toupper(static_cast<unsigned char>(source[i - 1])));
        const bool nameBefore = i >= 2 && std::isalnum(static_cast<unsigned char>(source[i - 2]));
        if (source[i] == '\'' && std::string_view("HXDOQB").find(before) != std::string_view::npos && !nameBefore &&
            std::isxdigit(static_cast<unsigned char>(source[i + 1]))) {
            return true;
        }
    }
    std::string upper(source);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string_view dotted : {".SHR.", ".SHL.", ".AND.", ".OR.", ".MOD.", ".UGT.", ".ULT."}) {
        if (upper.find(dotted) != std::string::npos) return true;
    }
    for (const std::string& line : SplitLines(upper)) {
        const std::vector<std::string> words = StatementWords(line);
        if (words.size() == 2 && (words[0] == "ADC" || words[0] == "SBC") && words[1] == "A") return true;
        // A backslash outside quotes.
        bool quoted = false;
        char quote = 0;
        for (const char ch : line) {
            if (!quoted && ch == ';') break;
            if ((ch == '\'' || ch == '"') && (!quoted || ch == quote)) {
                quoted = !quoted;
                quote = ch;
            }
            if (!quoted && ch == '\\') return true;
        }
    }
    return false;
}

// `origin`: where the image of pasmo and z80asm begins (the GNU
// assembler's begins at 0).
Readings Read(const std::vector<RealAssembler>& assemblers, const std::string& source, std::size_t origin = 0) {
    Readings readings;
    std::map<std::string, int> votes;
    const bool escapes = EscapesInDoubleQuotes(source);
    const bool misread = MisreadByZ80asm(source);
    const bool hd64180 = UsesHd64180(source);
    for (const RealAssembler& assembler : assemblers) {
        if (assembler.kind == AssemblerKind::Gnu && escapes) continue;
        if (assembler.kind == AssemblerKind::Z80asm && misread) continue;
        if (assembler.kind != AssemblerKind::Gnu && hd64180) continue;
        // The GNU assembler is told of the HD64180's instructions, which
        // the others do not know.
        auto bytes = AssembleWith(assembler, source, true);
        if (!bytes) continue;
        if (assembler.kind != AssemblerKind::Gnu) bytes->insert(0, origin, '\0');
        if (assembler.kind == AssemblerKind::Gnu) readings.gnuAccepts = true;
        readings.bytesBy.emplace_back(assembler.name, *bytes);
        ++votes[*bytes];
    }
    readings.any = !votes.empty();
    int best = 0;
    int bestCount = 0;
    for (const auto& [bytes, count] : votes) {
        if (count > best) {
            best = count;
            bestCount = 1;
            readings.bytes = bytes;
        } else if (count == best) {
            ++bestCount;
        }
    }
    readings.agreed = readings.any && bestCount == 1;
    return readings;
}

class Differential : public ::testing::Test {
protected:
    void SetUp() override {
        assemblers_ = test::FindRealAssemblers();
        for (const RealAssembler& assembler : assemblers_) {
            if (assembler.kind == AssemblerKind::Gnu) gnu_ = assembler;
        }
        if (gnu_.command.empty()) {
            GTEST_SKIP() << "z80-unknown-coff-as (binutils-z80) is not installed; scripts/install-deps.sh installs it";
        }
        if (assemblers_.size() < 3) {
            std::cout << "[ NOTE     ] compared with " << assemblers_.size()
                      << " assemblers; pasmo and z80asm (scripts/install-deps.sh) add theirs\n";
        }
    }

    // Checks one source, translated with and without "/x"; a finding is
    // added for each translation that is neither marked nor of the same bytes.
    void Check(const std::string& translated, const Readings& readings, const std::string& shown) {
        for (const bool extended : {false, true}) CheckOne(translated, readings, shown, extended);
    }

    void CheckOne(const std::string& translated, const Readings& readings, const std::string& shown, bool extended) {
        {
            const Translation translation =
                TranslateSource(translated, extended ? std::vector<std::string>{"/x"} : std::vector<std::string>{});
            const std::string mode = extended ? " (/x)" : "";
            if (Marked(translation)) {
                ++marked_;
                return;
            }
            ++unmarked_;
            const test::BackTranslation back = test::VexaToZilog(translation.output);
            std::string problem;
            std::string again;
            const auto bytes = back.unknownLines.empty() ? Back(back.zilog) : std::nullopt;
            if (!back.unknownLines.empty()) {
                // Z80_ZILOG marks what it cannot write faithfully for the
                // GNU assembler: a number that is none in VEXA (left for the
                // assembler to refuse), a macro (whose parameters the GNU
                // assembler names otherwise).
                ++unchecked_;
                ++markedBack_;
                return;
            } else if (!bytes && !readings.gnuAccepts) {
                // What the GNU assembler cannot say (a negated label, a
                // notation of its own) leaves the translation unchecked.
                ++unchecked_;
                return;
            } else if (!bytes) {
                problem = "the translation does not assemble";
            } else if (!readings.agreed) {
                problem = "the assemblers disagree, and the translation is not marked";
            } else if (*bytes != readings.bytes) {
                std::size_t at = 0;
                while (at < bytes->size() && at < readings.bytes.size() && (*bytes)[at] == readings.bytes[at]) ++at;
                problem = "other bytes, from offset " + std::to_string(at);
                Readings translated;
                translated.bytesBy.emplace_back("translation", *bytes);
                again = translated.Describe();
            }
            if (problem.empty()) return;
            findings_.push_back(problem + mode + "\n" + shown + readings.Describe() + again + "  VEXA:\n" +
                                translation.output + "  back:\n" + back.zilog);
        }
    }

    // The bytes of a back-translation; the same text is assembled once.
    std::optional<std::string> Back(const std::string& zilog) {
        const auto known = backBytes_.find(zilog);
        if (known != backBytes_.end()) return known->second;
        return backBytes_[zilog] = AssembleWith(gnu_, zilog, true);
    }

    void Report() {
        std::cout << "[ COUNTS   ] unmarked translations " << unmarked_ << " (" << unchecked_
                  << " of them not assembled by the GNU assembler, " << markedBack_
                  << " of those marked by Z80_ZILOG), marked " << marked_
                  << ", sources no assembler accepts " << refused_ << "\n";
        for (const std::string& finding : findings_) ADD_FAILURE() << finding;
    }

    std::vector<RealAssembler> assemblers_;
    RealAssembler gnu_{AssemblerKind::Gnu, "", "", ""};
    std::vector<std::string> findings_;
    std::map<std::string, std::optional<std::string>> backBytes_;
    int unmarked_ = 0;
    int unchecked_ = 0;
    int markedBack_ = 0;
    int marked_ = 0;
    int refused_ = 0;
};

TEST_F(Differential, GeneratedStatementsKeepTheirBytesOrAreMarked) {
    test::SeededChoices choices(FromEnvironment("VEXA_DIFFERENTIAL_SEED", kSeed));
    const auto count = FromEnvironment("VEXA_DIFFERENTIAL_COUNT", kStatements);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string statement = test::GenerateStatement(choices);
        const Readings readings = Read(assemblers_, std::string(test::AssemblerPrelude()) + statement);
        if (!readings.any) {
            ++refused_;
            continue;
        }
        Check(std::string(test::TranslatorPrelude()) + statement, readings, "  statement: " + statement);
    }
    Report();
}

// ---- the example sources of the assemblers ----

namespace fs = std::filesystem;

// Where the distribution keeps Z80 sources of its assemblers: z80asm's
// examples and the headers they include.
const std::vector<fs::path> kExampleFolders = {"/usr/share/doc/z80asm/examples", "/usr/share/z80asm/headers"};

std::string ReadFile(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// The source with each line that includes a file replaced by that file's
// lines (the inclusion is no statement of the check).
std::string Expanded(const fs::path& file) {
    std::string expanded;
    for (const std::string& line : SplitLines(ReadFile(file))) {
        const std::vector<std::string> words = StatementWords(line);
        if (words.size() == 2 && Upper(words[0]) == "INCLUDE") {
            const std::string name = words[1].substr(1, words[1].size() - 2);
            for (const fs::path& folder : kExampleFolders) {
                if (fs::exists(folder / name)) {
                    expanded += Expanded(folder / name);
                    break;
                }
            }
            continue;
        }
        expanded += line + "\n";
    }
    return expanded;
}

// The names a source defines with EQU, each shown by a DW line after it,
// so that a source of definitions alone has bytes.
std::string ShowDefinitions(const std::string& source) {
    std::string shown;
    for (const std::string& line : SplitLines(source)) {
        if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line[0] == ';') continue;
        std::string name;
        for (const char ch : line) {
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') break;
            name += ch;
        }
        const std::vector<std::string> words = StatementWords(line.substr(name.size()));
        if (!name.empty() && !words.empty() && Upper(words[0]) == "EQU") shown += "\tdw " + name + "\n";
    }
    return shown;
}

int Origins(const std::string& source) {
    int origins = 0;
    for (const std::string& line : SplitLines(source)) {
        const std::vector<std::string> words = StatementWords(line);
        if (!words.empty() && Upper(words[0]) == "ORG") ++origins;
    }
    return origins;
}

// The address of the first ORG, where pasmo and z80asm begin their image
// and the GNU assembler pads from 0; 0 without one.
std::size_t FirstOrigin(const std::string& source) {
    for (const std::string& line : SplitLines(source)) {
        const std::vector<std::string> words = StatementWords(line);
        if (words.size() < 2 || Upper(words[0]) != "ORG") continue;
        std::string number = Upper(words[1]);
        int base = 10;
        if (number.rfind("0X", 0) == 0) {
            number.erase(0, 2);
            base = 16;
        } else if (number[0] == '$') {
            number.erase(0, 1);
            base = 16;
        } else if (number.back() == 'H') {
            number.pop_back();
            base = 16;
        }
        return static_cast<std::size_t>(std::stoul(number, nullptr, base));
    }
    return 0;
}

// The source with every line that its translation marks made a comment,
// until its translation has no mark left.
std::string WithoutMarkedLines(std::string source, const std::vector<std::string>& options, int& marked) {
    for (int round = 0; round < 5; ++round) {
        std::vector<std::string> lines = SplitLines(source);
        std::string prefix;
        int errorsBefore = 0;
        bool changed = false;
        for (std::string& line : lines) {
            const std::string original = line;
            prefix += line + "\n";
            const int errors = ErrorCount(TranslateSource(prefix, options));
            if (errors > errorsBefore) {
                // A label before the statement stays: other lines use it.
                std::size_t label = 0;
                while (label < line.size() && (std::isalnum(static_cast<unsigned char>(line[label])) || line[label] == '_')) ++label;
                const bool labelled = label > 0 && label < line.size() && line[label] == ':';
                line = labelled ? line.substr(0, label + 1) + " ;" + line.substr(label + 1) : ";" + line;
                ++marked;
                changed = true;
            }
            errorsBefore = errors;
        }
        if (!changed) return source;
        source.clear();
        for (const std::string& line : lines) source += line + "\n";
    }
    return source;
}

TEST_F(Differential, ExampleSourcesOfTheAssemblersKeepTheirBytesLineByLineOrAreMarked) {
    std::vector<fs::path> sources;
    for (const fs::path& folder : kExampleFolders) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".asm") sources.push_back(entry.path());
        }
    }
    if (sources.empty()) GTEST_SKIP() << "no example sources (the z80asm package; scripts/install-deps.sh installs it)";
    std::sort(sources.begin(), sources.end());
    for (const fs::path& file : sources) {
        const std::string source = Expanded(file) ;
        for (const bool extended : {false, true}) {
            const std::vector<std::string> options = extended ? std::vector<std::string>{"/x"} : std::vector<std::string>{};
            int marked = 0;
            std::string kept = WithoutMarkedLines(source, options, marked);
            kept += ShowDefinitions(kept);
            // z80asm leaves out the gap between one ORG and the next (its
            // images are patched with SEEK): it can be compared with one only.
            std::vector<RealAssembler> comparable;
            for (const RealAssembler& assembler : assemblers_) {
                if (assembler.kind != AssemblerKind::Z80asm || Origins(kept) <= 1) comparable.push_back(assembler);
            }
            const Readings readings = Read(comparable, kept, FirstOrigin(kept));
            const std::string shown = "  source: " + file.string() + (extended ? " (/x)" : "") + ", " +
                                      std::to_string(marked) + " lines marked and left out\n";
            std::cout << shown;
            if (!readings.any) {
                // A marked line defined what others use: nothing to compare.
                std::cout << "    not compared: no assembler takes it without the lines left out\n";
                continue;
            }
            CheckOne(kept, readings, shown, extended);
        }
    }
    Report();
}

}  // namespace
}  // namespace vexa::zilog

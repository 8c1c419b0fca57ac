/*
 * Turns the text of a control file into directives and checks them against the spans of the image.
 * ParseControlFile passes each line to LineReader, which finds the directive word in a table whose
 * row selects how the operands are read; a bad line becomes an error and reading goes on.
 * CheckControlFile then takes the directives, sets aside those that have a valid place in the
 * image, and has AreaRanges turn them into sorted ranges in which it looks for overlaps. A
 * directive's `last` is inclusive, while the `end` of areas and spans is exclusive and kept in 32
 * bits, so that a range can reach 16'FFFF.
 */
#include "disasm/control_file.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <tuple>

#include "disasm/number_text.h"

namespace vexa::disasm {

namespace {

// What follows the directive word.
enum class Operands : std::uint8_t {
    AddressAndMaybeName,  // CODE
    // PROGRAM takes its operands in this form too.
    Range,                // DATA, TEXT, WORDS, POINTERS
    // PORT is read this way as well, with its number in the place of the address.
    AddressAndName,       // NAME
    AddressAndText,       // COMMENT
    AddressAndInline,     // INLINE
    AddressOnly,          // NUMBER
};

// `word` must be in capitals, because the word from the line is upper-cased before the two are
// compared.
struct DirectiveRow {
    std::string_view word;
    DirectiveKind kind;
    Operands operands;
};

// WordOf uses the kind as an index into this table, so the rows must follow the enumeration. The
// assertion below compares only the number of rows: two rows in the wrong order would still
// compile and put the wrong word into messages.
constexpr DirectiveRow kDirectiveTable[] = {
    {"CODE", DirectiveKind::Code, Operands::AddressAndMaybeName},
    {"DATA", DirectiveKind::Data, Operands::Range},
    {"TEXT", DirectiveKind::Text, Operands::Range},
    {"WORDS", DirectiveKind::Words, Operands::Range},
    {"POINTERS", DirectiveKind::Pointers, Operands::Range},
    {"NAME", DirectiveKind::Name, Operands::AddressAndName},
    {"COMMENT", DirectiveKind::Comment, Operands::AddressAndText},
    {"INLINE", DirectiveKind::Inline, Operands::AddressAndInline},
    {"NUMBER", DirectiveKind::Number, Operands::AddressOnly},
    {"PORT", DirectiveKind::Port, Operands::AddressAndName},
    {"PROGRAM", DirectiveKind::Program, Operands::Range},
};
// One row per kind, in the order of the enumeration.
static_assert(std::size(kDirectiveTable) == static_cast<std::size_t>(DirectiveKind::Program) + 1);

std::string_view WordOf(DirectiveKind kind) { return kDirectiveTable[static_cast<std::size_t>(kind)].word; }

// Registers and conditions: an operand of that name would be read as the
// register or the condition, not as the label.
constexpr std::string_view kReservedNames[] = {
    "A",  "B",  "C",  "D",  "E",  "H",  "L",  "I",   "R",  "S",  "P",  "AF", "BC", "DE", "HL",
    "SP", "IX", "IY", "BL", "APC", "EQ", "NE", "CS", "CC", "PL", "MI", "PO", "PE",
};

// The prefixes of the labels that the disassembler makes: address classes
// (T_, I_, V_, A_), offsets, immediates, ports, and the spare class.
constexpr std::string_view kGeneratedPrefixes = "ATVIOPB";
// Four hexadecimal digits are enough for any 16-bit address.
constexpr std::size_t kMostLabelDigits = 4;
constexpr std::size_t kNameCapacity = 32;

// Changes only a to z, whatever the locale; other bytes, such as those of UTF-8 text, pass through
// as they are.
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string Uppercase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The result is a view into the same characters, not a copy; text made up of blanks alone gives an
// empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The first blank-delimited word of `text` (trimmed), and the rest after it.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    text = Trim(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    // Both parts point into the caller's text, and ReadRange relies on this to work out offsets.
    // When there is no word, both are empty.
    return {text.substr(0, end), Trim(text.substr(end))};
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

// Reads one control-file line; fills `directive` or returns what is wrong.
class LineReader {
public:
    // Keeps only a view of the line, so the text must outlive the reader.
    LineReader(std::string_view content, int line) : content_(content), line_(line) {}

    // True when the line holds a directive; `error` is set when it cannot be read.
    bool Read(Directive& directive, std::string& error) {
        const auto [word, rest] = SplitWord(content_);
        // An empty line, or one that held nothing but a comment, is no directive and no error.
        if (word.empty()) return false;
        const std::string upperWord = Uppercase(word);
        const auto row = std::find_if(std::begin(kDirectiveTable), std::end(kDirectiveTable),
                                      [&](const DirectiveRow& r) { return r.word == upperWord; });
        if (row == std::end(kDirectiveTable)) {
            error = "unknown directive " + Quoted(word);
            // Still true, since the line was meant as a directive; the caller tells failure by the
            // text in `error`.
            return true;
        }
        directive.kind = row->kind;
        directive.line = line_;
        if (rest.empty()) {
            error = std::string(row->word) + " needs an address";
            return true;
        }
        // The functions below return their message, and an empty string means that the operands
        // were read.
        error = row->operands == Operands::Range ? ReadRange(rest, directive) : ReadAddressAndMore(*row, rest, directive);
        return true;
    }

private:
    static std::string ReadAddress(std::string_view text, std::uint16_t& address) {
        const std::optional<std::uint32_t> value = NumberFromText(text);
        if (!value) return Quoted(text) + " is not a number";
        // Checked before the value is narrowed, as 16'10000 would otherwise turn into address 0.
        // On failure `address` keeps its old value.
        if (*value > UINT16_MAX) return std::string(text) + " lies above 16'FFFF";
        address = static_cast<std::uint16_t>(*value);
        return {};
    }

    // UNTIL byte or UNTIL BIT7 after the range of TEXT.
    static std::string ReadTextEnd(std::string_view operand, TextEnd& textEnd) {
        const auto [word, rest] = SplitWord(operand);
        if (word.empty()) return "UNTIL needs a byte, or BIT7";
        if (!rest.empty()) return "unexpected " + Quoted(rest);
        // BIT7 has to be tried before the number, or it would be reported as a bad one.
        if (Uppercase(word) == "BIT7") {
            textEnd = {TextEnd::Kind::Bit7, 0};
            return {};
        }
        const std::optional<std::uint32_t> value = NumberFromText(word);
        if (!value) return Quoted(word) + " is not a number";
        if (*value > UINT8_MAX) return std::string(word) + " does not fit in a byte";
        textEnd = {TextEnd::Kind::Byte, static_cast<std::uint8_t>(*value)};
        return {};
    }

    // addr or addr-last, blanks allowed around the "-"; for TEXT, then
    // UNTIL and its terminator.
    static std::string ReadRange(std::string_view operand, Directive& directive) {
        // Looks for UNTIL word by word, so that the terminator is cut off before the range is
        // split at its dash. `word` is the offset just behind the last word passed over. In
        // "100-1FF UNTIL 0" it moves to 7, the next word is UNTIL, and the operand shrinks to
        // "100-1FF".
        if (directive.kind == DirectiveKind::Text) {
            std::size_t word = 0;
            while (word < operand.size()) {
                const auto [first, rest] = SplitWord(operand.substr(word));
                if (first.empty()) break;
                if (Uppercase(first) == "UNTIL") {
                    if (std::string error = ReadTextEnd(rest, directive.textEnd); !error.empty()) return error;
                    operand = Trim(operand.substr(0, word));
                    break;
                }
                // `first` is a view into `operand`, so the difference of the two pointers is the
                // offset at which the word ends.
                word = static_cast<std::size_t>(first.data() + first.size() - operand.data());
            }
        }
        const std::size_t dash = operand.find('-');
        // Without a dash, `dash` is npos and the whole operand is taken as the first address.
        const auto [firstText, afterFirst] = SplitWord(operand.substr(0, dash));
        if (!afterFirst.empty()) return "unexpected " + Quoted(afterFirst);
        if (firstText.empty()) return std::string(WordOf(directive.kind)) + " needs an address";
        if (std::string error = ReadAddress(firstText, directive.address); !error.empty()) return error;
        // A lone address leaves `last` unset, which tells AreaRanges to work out the end from what
        // follows.
        if (dash == std::string_view::npos) return {};
        const auto [lastText, afterLast] = SplitWord(operand.substr(dash + 1));
        if (lastText.empty()) return "the range has no last address";
        if (!afterLast.empty()) return "unexpected " + Quoted(afterLast);
        std::uint16_t last = 0;
        if (std::string error = ReadAddress(lastText, last); !error.empty()) return error;
        // Equal addresses are allowed and make a range of one byte.
        if (last < directive.address) {
            return "the range ends before it begins: " + VexaHex(directive.address) + "-" + VexaHex(last);
        }
        directive.last = last;
        return {};
    }

    static std::string ReadAddressAndMore(const DirectiveRow& row, std::string_view operand, Directive& directive) {
        const auto [addressText, rest] = SplitWord(operand);
        if (std::string error = ReadAddress(addressText, directive.address); !error.empty()) return error;
        // ReadAddress lets through anything up to 16'FFFF, so the narrower limit for ports has to
        // be applied here.
        if (row.kind == DirectiveKind::Port && directive.address > UINT8_MAX) {
            return "port " + std::string(addressText) + " does not fit in a byte";
        }
        switch (row.operands) {
            case Operands::AddressAndText:
                if (rest.empty()) return std::string(row.word) + " needs a text";
                // The whole rest is the text, with its inner blanks and any semicolons that
                // WithoutComment left in place.
                directive.text = rest;
                return {};
            case Operands::AddressAndName:
            case Operands::AddressAndMaybeName: {
                const auto [name, afterName] = SplitWord(rest);
                // CODE may go without a name; its text then stays empty, and IsNamed goes by that.
                if (name.empty() && row.operands == Operands::AddressAndName) {
                    return std::string(row.word) + " needs a name";
                }
                if (!afterName.empty()) return "unexpected " + Quoted(afterName);
                directive.text = name;
                return {};
            }
            case Operands::AddressAndInline:
                return ReadInline(row, rest, directive);
            case Operands::AddressOnly:
                if (!rest.empty()) return "unexpected " + Quoted(rest);
                return {};
            // Read sends rows of this form to ReadRange, so the case stands here only to complete
            // the switch.
            case Operands::Range:
                break;
        }
        return {};
    }

    // count, UNTIL byte or UNTIL BIT7.
    static std::string ReadInline(const DirectiveRow& row, std::string_view operand, Directive& directive) {
        auto [word, rest] = SplitWord(operand);
        if (word.empty()) return std::string(row.word) + " needs a count, or UNTIL and a byte";
        // Count is assumed until the word UNTIL turns up; what comes after it then decides between
        // a byte and BIT7.
        directive.inlineEnd = InlineEnd::Count;
        if (Uppercase(word) == "UNTIL") {
            // The split is finished before `word` and `rest` are assigned, so `rest` can serve as
            // both input and output.
            std::tie(word, rest) = SplitWord(rest);
            if (word.empty()) return "UNTIL needs a byte, or BIT7";
            directive.inlineEnd = InlineEnd::UntilByte;
            if (Uppercase(word) == "BIT7") directive.inlineEnd = InlineEnd::UntilBit7;
        }
        if (!rest.empty()) return "unexpected " + Quoted(rest);
        // BIT7 has no number to read, so it must return before the word is taken for one.
        if (directive.inlineEnd == InlineEnd::UntilBit7) return {};
        const std::optional<std::uint32_t> value = NumberFromText(word);
        if (!value) return Quoted(word) + " is not a number";
        // A count and a terminating byte share the one-byte field `inlineValue`, which limits a
        // count to 255 as well.
        if (*value > UINT8_MAX) return std::string(word) + " does not fit in a byte";
        directive.inlineValue = static_cast<std::uint8_t>(*value);
        return {};
    }

    std::string_view content_;
    int line_;
};

// CODE is missing here because it marks a single entry point, though its address still ends an
// open area in AreaRanges.
bool IsArea(DirectiveKind kind) {
    return kind == DirectiveKind::Data || kind == DirectiveKind::Text || kind == DirectiveKind::Words ||
           kind == DirectiveKind::Pointers || kind == DirectiveKind::Program;
}

// For these kinds the length must be even: AreaRanges rounds an open area down, while
// CheckControlFile reports an odd range that was written out.
bool HoldsWords(DirectiveKind kind) { return kind == DirectiveKind::Words || kind == DirectiveKind::Pointers; }

bool IsNamed(const Directive& directive) {
    return directive.kind == DirectiveKind::Name || directive.kind == DirectiveKind::Port ||
           (directive.kind == DirectiveKind::Code && !directive.text.empty());
}

// The pointer leads into the caller's array, and null means that no span holds the address. The
// address just at `end` is already outside.
const ImageSpan* SpanOf(std::span<const ImageSpan> image, std::uint32_t address) {
    for (const ImageSpan& span : image) {
        if (address >= span.first && address < span.end) return &span;
    }
    return nullptr;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line up to its ";" comment; the text of a COMMENT keeps its ";".
std::string_view WithoutComment(std::string_view line) {
    // Without a semicolon, find gives npos and the whole line is kept.
    const std::string_view beforeSemicolon = line.substr(0, line.find(';'));
    // Looks at the first word before the semicolon, so "COMMENT 100 a;b" keeps its text, while in
    // "; COMMENT 100" the word is itself commented out and does not count.
    if (Uppercase(SplitWord(beforeSemicolon).first) == WordOf(DirectiveKind::Comment)) return line;
    return beforeSemicolon;
}

// Takes an exclusive end and shows the last address inside, so `end` must lie above `first`:
// 16'100 and 16'200 are shown as 100 to 1FF.
std::string RangeText(std::uint32_t first, std::uint32_t end) {
    return VexaHex(first) + "-" + VexaHex(end - 1);
}

}  // namespace

std::string ControlError::Text() const { return fileName + " line " + std::to_string(line) + ": " + message; }

ControlFile ParseControlFile(std::string_view text, std::string_view fileName) {
    ControlFile file;
    // Editors that save UTF-8 may put a byte-order mark in front.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int line = 0;
    while (!text.empty()) {
        // Counted before anything can skip the line, so blank and comment lines keep the numbers
        // in step with an editor's.
        ++line;
        const std::size_t end = text.find('\n');
        std::string_view content = text.substr(0, end);
        // A final line without a line feed is still read, and a line feed at the very end adds no
        // empty line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (content.ends_with('\r')) content.remove_suffix(1);
        content = WithoutComment(content);
        // Made anew for each line, so nothing carries over from the one before.
        Directive directive;
        std::string error;
        if (!LineReader(content, line).Read(directive, error)) continue;
        if (!error.empty()) {
            file.errors.push_back({std::string(fileName), line, error});
        } else {
            file.directives.push_back(std::move(directive));
        }
    }
    return file;
}

// Accepts 1 to 32 characters that begin with a letter. Reserved words are compared as a whole and
// in either case: "hl" is refused, "HLX" is not.
bool IsVexaName(std::string_view name) {
    if (name.empty() || name.size() > kNameCapacity) return false;
    const auto isLetter = [](char ch) { return Upper(ch) >= 'A' && Upper(ch) <= 'Z'; };
    if (!isLetter(name.front())) return false;
    const bool allNameCharacters = std::all_of(name.begin(), name.end(), [&](char ch) {
        return isLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_' || ch == '?';
    });
    if (!allNameCharacters) return false;
    const std::string upper = Uppercase(name);
    return std::find(std::begin(kReservedNames), std::end(kReservedNames), upper) == std::end(kReservedNames);
}

bool IsGeneratedLabelForm(std::string_view name) {
    // A letter, an underscore and one to four digits make three to six characters. "t_1A3F" has
    // the form; "T_1G" does not, because of its G, nor does "A_12345", which is too long.
    if (name.size() < 3 || name.size() > 2 + kMostLabelDigits) return false;
    if (kGeneratedPrefixes.find(Upper(name[0])) == std::string_view::npos || name[1] != '_') return false;
    return std::all_of(name.begin() + 2, name.end(), [](char ch) {
        const char upper = Upper(ch);
        return (upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F');
    });
}

// Gives the areas sorted by address, with the ends filled in where the directive named none. An
// open area runs to the next start of an area or a CODE entry, or else to the end of its span.
std::vector<AreaRange> AreaRanges(std::span<const Directive> directives, std::span<const ImageSpan> image) {
    std::vector<std::uint32_t> starts;
    for (const Directive& directive : directives) {
        if (IsArea(directive.kind) || directive.kind == DirectiveKind::Code) starts.push_back(directive.address);
    }
    std::sort(starts.begin(), starts.end());
    std::vector<AreaRange> areas;
    for (const Directive& directive : directives) {
        if (!IsArea(directive.kind)) continue;
        const ImageSpan* span = SpanOf(image, directive.address);
        // Areas that start outside the image are dropped without a message; CheckControlFile
        // reports them before it calls this.
        if (span == nullptr) continue;
        AreaRange area{directive.kind, directive.line, directive.address, 0, directive.textEnd};
        if (directive.last) {
            // The sum is made in a wider type than the 16-bit address, so a last address of
            // 16'FFFF gives 16'10000 and not 0.
            area.end = *directive.last + 1u;
        } else {
            // Finds the first start strictly above this one, so neither the area's own entry nor
            // another at the same address can end it. With starts at 100, 100 and 180, both areas
            // at 100 end at 180.
            const auto next = std::upper_bound(starts.begin(), starts.end(), area.first);
            area.end = next == starts.end() ? span->end : std::min(*next, span->end);
            // Drops a trailing odd byte: from 101 to 106 are 5 bytes, so the area ends at 105. If
            // only one byte is free the area becomes empty, which CheckControlFile reports as no
            // room for a word.
            if (HoldsWords(area.kind)) area.end = area.first + ((area.end - area.first) & ~1u);
        }
        areas.push_back(area);
    }
    std::sort(areas.begin(), areas.end(), [](const AreaRange& a, const AreaRange& b) {
        // Areas with the same start are ordered by line, so the result does not depend on how the
        // sort treats equals.
        return a.first != b.first ? a.first < b.first : a.line < b.line;
    });
    return areas;
}

// Works in two stages: first each directive by itself, together with the uniqueness of names, then
// the areas against each other and against the entry points. Only directives that pass the first
// stage's tests of place reach the second.
std::vector<ControlError> CheckControlFile(std::span<const Directive> directives, std::span<const ImageSpan> image,
                                           std::string_view fileName) {
    std::vector<ControlError> errors;
    const auto report = [&](int line, std::string message) {
        errors.push_back({std::string(fileName), line, std::move(message)});
    };
    std::vector<Directive> placed;  // the directives that lie in the image
    // The pointers in these maps lead into `directives`, not into `placed`, whose elements move
    // when it grows.
    std::map<std::string, const Directive*> byName;
    std::map<std::uint16_t, const Directive*> nameAt;
    std::map<std::uint16_t, const Directive*> portNameAt;
    std::map<std::uint16_t, const Directive*> inlineAt;
    // A name stands once, for one address or port.
    const auto checkName = [&](const Directive& directive) {
        const std::string& name = directive.text;
        // An address and a port of the same number can each have a name, but both kinds share
        // `byName`, so one name cannot serve for the two.
        auto& namedPlaces = directive.kind == DirectiveKind::Port ? portNameAt : nameAt;
        if (!IsVexaName(name)) {
            report(directive.line, Quoted(name) + " is not a VEXA name");
        } else if (IsGeneratedLabelForm(name)) {
            report(directive.line, Quoted(name) + " has the form of a generated label");
        } else if (const auto [it, isNew] = byName.emplace(Uppercase(name), &directive); !isNew) {
            // The key is in capitals, so "Start" and "START" clash. A failed emplace leaves the
            // first holder in the map, and the message can cite its line.
            report(directive.line, "the name " + Quoted(name) + " is given already in line " +
                                       std::to_string(it->second->line));
        } else if (const auto [at, isFree] = namedPlaces.emplace(directive.address, &directive); !isFree) {
            const std::string place = directive.kind == DirectiveKind::Port ? "port " + VexaHex(directive.address)
                                                                             : VexaHex(directive.address);
            report(directive.line, place + " is named " + Quoted(at->second->text) + " already in line " +
                                       std::to_string(at->second->line));
        }
    };
    for (const Directive& directive : directives) {
        if (directive.kind == DirectiveKind::Inline) {
            // The routine may lie outside the image (in another ROM, or where
            // the program copies it).
            if (const auto [at, isNew] = inlineAt.emplace(directive.address, &directive); !isNew) {
                report(directive.line, "INLINE for " + VexaHex(directive.address) + " is given already in line " +
                                           std::to_string(at->second->line));
            }
            continue;
        }
        // A port is no place of the image, and a name may stand for a place
        // outside it (a variable of the system, a routine of another ROM).
        if (directive.kind == DirectiveKind::Port || directive.kind == DirectiveKind::Name) {
            checkName(directive);
            continue;
        }
        const ImageSpan* span = SpanOf(image, directive.address);
        if (span == nullptr) {
            report(directive.line, "address " + VexaHex(directive.address) + " lies outside the image");
            // A directive that is skipped here or just below is not placed, so it can neither
            // cause an overlap nor end an open area.
            continue;
        }
        if (directive.last) {
            const std::uint32_t end = *directive.last + 1u;
            // The range must stay in the span where it begins, even if another span follows
            // directly.
            if (end > span->end) {
                report(directive.line, "the range " + RangeText(directive.address, end) + " leaves the image");
                continue;
            }
            // Concerns only ranges with a written last address; open ones are made even by
            // AreaRanges.
            if (HoldsWords(directive.kind) && (end - directive.address) % 2 != 0) {
                report(directive.line, "the range " + RangeText(directive.address, end) + " of " +
                                           std::string(WordOf(directive.kind)) + " holds an odd number of bytes");
                continue;
            }
        }
        placed.push_back(directive);
        if (IsNamed(directive)) checkName(directive);
    }

    const std::vector<AreaRange> areas = AreaRanges(placed, image);
    const AreaRange* reaching = nullptr;  // of the areas so far, the one that ends last
    for (const AreaRange& area : areas) {
        // Has to come before the overlap test, since RangeText needs at least one byte in the
        // range.
        if (area.first == area.end) {
            report(area.line, "no room for a word at " + VexaHex(area.first));
            continue;
        }
        // As the areas are sorted by start, comparing with the one that reaches furthest is
        // enough. With 100-1FF, 120-13F and 180-18F, the third clears the second but is still
        // caught against the first. Each area gives one overlap message at most.
        if (reaching != nullptr && area.first < reaching->end) {
            // The order of lines in the file decides which of the two is blamed, not the order of
            // addresses.
            const AreaRange& later = area.line > reaching->line ? area : *reaching;
            const AreaRange& earlier = area.line > reaching->line ? *reaching : area;
            report(later.line, "the range " + RangeText(later.first, later.end) + " overlaps the " +
                                   std::string(WordOf(earlier.kind)) + " range of line " + std::to_string(earlier.line));
        }
        if (reaching == nullptr || area.end > reaching->end) reaching = &area;
    }
    for (const Directive& directive : placed) {
        if (directive.kind != DirectiveKind::Code) continue;
        for (const AreaRange& area : areas) {
            // A PROGRAM range is meant to hold code, so an entry point inside it is no conflict.
            if (area.kind == DirectiveKind::Program) continue;
            if (directive.address >= area.first && directive.address < area.end) {
                report(directive.line, "the entry point " + VexaHex(directive.address) + " lies in the " +
                                           std::string(WordOf(area.kind)) + " range of line " +
                                           std::to_string(area.line));
                break;
            }
        }
    }
    // The stages above add their errors in separate passes, so they are brought into line order
    // here; the stable sort keeps errors of one line in the order in which they were found.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ControlError& a, const ControlError& b) { return a.line < b.line; });
    return errors;
}

}  // namespace vexa::disasm

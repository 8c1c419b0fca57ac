// The control file: what the user tells the disassembler about an image
// (entry points, data areas, tables, names, comments), read from text into
// a list of directives, and checked against the bytes the image covers.
//
//   CODE addr [name]       an entry point, optionally named
//   PROGRAM addr[-last]    instructions, one after another from addr
//   DATA addr[-last]       bytes
//   TEXT addr[-last]       text lines, as long as their field takes
//   TEXT addr[-last] UNTIL byte   ... each string ending after that byte
//   TEXT addr[-last] UNTIL BIT7   ... each ending after a byte with bit 7 set
//   WORDS addr[-last]      16-bit words
//   POINTERS addr[-last]   16-bit code addresses, each an entry point
//   NAME addr name         a name in place of the generated label; outside
//                          the image, of the variable, target or number there
//   PORT port name         a name in place of the generated label of a port
//   COMMENT addr text      a comment line before the line at addr
//   INLINE addr count      a call or restart to addr is followed by count bytes
//   INLINE addr UNTIL byte ... by bytes up to and including that byte
//   INLINE addr UNTIL BIT7 ... by bytes up to and including one with bit 7 set
//   NUMBER addr            the 16-bit immediate of the instruction at addr is
//                          a number, not an address
//
// One directive a line; ";" starts a comment (but in the text of COMMENT it
// is part of the text); a UTF-8 byte-order mark in front is skipped;
// directive words in either case; numbers in every form of NumberFromText. A range names its first
// and its last byte; without a last byte an area runs up to the next area
// or entry point of the file, or to the end of the image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disasm/data_lines.h"

namespace vexa::disasm {

enum class DirectiveKind : std::uint8_t { Code, Data, Text, Words, Pointers, Name, Comment, Inline, Number, Port, Program };

// How INLINE says where the bytes after a call end.
enum class InlineEnd : std::uint8_t { Count, UntilByte, UntilBit7 };

struct Directive {
    DirectiveKind kind = DirectiveKind::Code;
    int line = 0;  // from 1
    std::uint16_t address = 0;
    // The last byte of a range written as addr-last (areas only).
    std::optional<std::uint16_t> last;
    // The name of CODE, NAME and PORT (empty for CODE without one), the text of COMMENT.
    std::string text;
    // INLINE: the count, or the terminator.
    InlineEnd inlineEnd = InlineEnd::Count;
    std::uint8_t inlineValue = 0;
    // TEXT: where its strings end.
    TextEnd textEnd{};
};

struct ControlError {
    std::string fileName;
    int line = 0;
    std::string message;

    // "PROG.CTL line 3: <message>", as the console shows it.
    std::string Text() const;
    bool operator==(const ControlError&) const = default;
};

// The directives of the lines that could be read, in the order of their
// lines, and the errors of the lines that could not. The directives can be
// checked against the image even when some lines have errors, so that one
// round shows every error of the file.
struct ControlFile {
    std::vector<Directive> directives;
    std::vector<ControlError> errors;
};

ControlFile ParseControlFile(std::string_view text, std::string_view fileName);

// A stretch of the image: addresses first up to end - 1. An image read from
// a file of records may have gaps, so an image is a list of them, in order.
struct ImageSpan {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// An area directive with its range settled: first up to end - 1.
struct AreaRange {
    DirectiveKind kind = DirectiveKind::Data;
    int line = 0;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    TextEnd textEnd{};
};

// The areas of the file (DATA, TEXT, WORDS, POINTERS, PROGRAM) in order of address.
// An open range ends where the next area or entry point begins, or at the
// end of its span of the image; WORDS and POINTERS end on a whole word.
// Expects directives that CheckControlFile accepts.
std::vector<AreaRange> AreaRanges(std::span<const Directive> directives, std::span<const ImageSpan> image);

// What keeps the directives from applying to this image: an address outside
// it (the routine of INLINE and the place of NAME may lie outside), INLINE
// given twice for a routine, a range that leaves it or overlaps another, an
// entry point inside an area of data, a table of words with an odd byte, a name that
// is no VEXA name, is given twice or looks like a generated label, an address
// or a port named twice.
// Ordered by line; empty when all is well.
std::vector<ControlError> CheckControlFile(std::span<const Directive> directives, std::span<const ImageSpan> image,
                                           std::string_view fileName);

// Whether `name` can stand as a label of the user's: a letter, then letters,
// digits, "_" or "?", at most 32 characters, no register or condition name.
bool IsVexaName(std::string_view name);

// Whether `name` has the form of a label that the disassembler makes itself
// (A_1F, T_100, V_FFFF, I_3, O_F0, P_FE, B_5, in either case).
bool IsGeneratedLabelForm(std::string_view name);

}  // namespace vexa::disasm

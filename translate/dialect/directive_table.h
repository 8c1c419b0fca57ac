// The directive words of the LOAD dialect (the word after the full stop):
// the MOVE word where the two dialects differ (empty: the word stays) and the
// rule for the operands. Sorted by the LOAD word, one row per line; a word not
// listed stays as it is with its operands.
//
// The data words name the size of each field by a letter, B (8 bits),
// W (16) or L (32); the MOVE words are the bit widths joined by full stops, in
// the same order. Only the combinations listed are data words.
#pragma once

#include <iterator>
#include <string_view>

#include "translate/frame/word_table.h"

namespace vexa::dialect {

enum class DirectiveRule {
    RestUnchanged,  // operands and comment copied as written
    Expression,     // one operand, converted as an expression
    DataList,       // items converted and separated by commas
    String,         // delimited string turned into a double-quoted one
    End,            // start address moved into a line of its own
    Listing,        // closes the previous listing section first
};

struct DirectiveRow {
    std::string_view loadWord;
    std::string_view moveWord;
    DirectiveRule rule;
};

constexpr DirectiveRow directiveTable[] = {
    {"ALIGN", "", DirectiveRule::Expression},
    {"ASCII", "", DirectiveRule::String},
    {"ASCIZ", "", DirectiveRule::String},
    {"ASCIZE", "", DirectiveRule::String},
    {"B", "8", DirectiveRule::DataList},
    {"BBBB", "8.8.8.8", DirectiveRule::DataList},
    {"BBBBBW", "8.8.8.8.8.16", DirectiveRule::DataList},
    {"BBBBW", "8.8.8.8.16", DirectiveRule::DataList},
    {"BBBW", "8.8.8.16", DirectiveRule::DataList},
    {"BBW", "8.8.16", DirectiveRule::DataList},
    {"BLKB", "BLK.8", DirectiveRule::DataList},
    {"BLKL", "BLK.32", DirectiveRule::DataList},
    {"BLKW", "BLK.16", DirectiveRule::DataList},
    {"BW", "8.16", DirectiveRule::DataList},
    {"BYTE", "8", DirectiveRule::DataList},
    {"END", "", DirectiveRule::End},
    {"FILLB", "FILL.8", DirectiveRule::DataList},
    {"FILLL", "FILL.32", DirectiveRule::DataList},
    {"FILLW", "FILL.16", DirectiveRule::DataList},
    {"HEX", "LAYOUT\tHEX", DirectiveRule::RestUnchanged},
    {"IF", "", DirectiveRule::Expression},
    {"L", "32", DirectiveRule::DataList},
    {"LINES", "LAYOUT\tLENGTH", DirectiveRule::Expression},
    {"LIST", "", DirectiveRule::Listing},
    {"LOC", "", DirectiveRule::Expression},
    {"OCT", "LAYOUT\tHEX ; no OCT", DirectiveRule::RestUnchanged},  // no octal layout: hexadecimal, said in a comment
    {"PAGE", "CHAP", DirectiveRule::RestUnchanged},
    {"PC", "APC", DirectiveRule::Expression},
    {"RADIX", "BASE", DirectiveRule::Expression},
    {"RDX", "BASE", DirectiveRule::Expression},
    {"REV", "", DirectiveRule::DataList},
    {"SBTTL", "CHAP", DirectiveRule::RestUnchanged},
    {"STRING", "", DirectiveRule::String},
    {"W", "16", DirectiveRule::DataList},
    {"WBBBB", "16.8.8.8.8", DirectiveRule::DataList},
    {"WORD", "8", DirectiveRule::DataList},  // the same as BYTE
    {"WW", "16.16", DirectiveRule::DataList},
};
static_assert(std::size(directiveTable) == 37);
static_assert(SortedBy<&DirectiveRow::loadWord>(directiveTable));

// The directive words that the translation writes and that are no LOAD words
// (besides the data words, which begin with a digit): the first word of each
// MOVE word of the table, and the lines it writes of its own.
inline constexpr std::string_view moveDialectDirectives[] = {
    "APC", "BASE", "BLK.16", "BLK.32", "BLK.8", "CHAP", "ENDLIST", "FILL.16", "FILL.32", "FILL.8", "LAYOUT", "START",
};
static_assert(Sorted(moveDialectDirectives));

}  // namespace vexa::dialect

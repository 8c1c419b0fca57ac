// The VEXA constructs that both translators write: the listing sections and
// their ".ENDLIST" line, double-quoted strings, item lists and their commas,
// the ".START" line of the end statement, and the register names that pass
// unchanged. Where the two differ, the difference is a parameter.
#pragma once

#include <iterator>
#include <string_view>

#include "line_text.h"
#include "source_line.h"
#include "translator_driver.h"
#include "word_table.h"

namespace vexa {

constexpr std::string_view kEndListLine = "\t.ENDLIST";
// What the ".START" line of a start address holds before the address.
constexpr std::string_view kStartLinePrefix = "\t.START\t";

// The listing sections of an output: the first listing line opens one; each
// later listing line and the end first close the one that is open.
class ListingSections {
public:
    // Closes an open section with a line of its own, in front of the current
    // line.
    void Close(TranslationContext& context) const;
    // A listing line: closes an open section, and from here one is open.
    void Begin(TranslationContext& context) {
        Close(context);
        open_ = true;
    }

private:
    bool open_ = false;
};

// The registers that pass unchanged as whole operands. Sorted.
inline constexpr std::string_view plainRegisterNames[] = {
    "A", "AF", "B", "BC", "C", "D", "DE", "E", "H", "HL", "I", "IX", "IY", "L", "R", "SP",
};
static_assert(std::size(plainRegisterNames) == 16);
static_assert(Sorted(plainRegisterNames));

constexpr bool IsPlainRegister(std::string_view operand) { return HoldsWord<plainRegisterNames>(operand); }

// What becomes of a string that is already delimited by double quotes.
enum class DoubleQuotedString { Translated, LeftAsWritten };

// Turns the string at the cursor, delimited by its first character, into a
// double-quoted one; a double quote inside it stands doubled. Without its
// closing delimiter it runs to the end of the line.
void TranslateDelimitedString(SourceLine& line, DoubleQuotedString doubleQuoted);

// Whether a comma that ends a list stays.
enum class TrailingComma { Kept, Dropped };

// Rewrites every item of a list with `rewriteItem` (which reads the item at
// the cursor and puts its translation in place) and separates the items by
// commas: items separated by blanks only get one after the blanks.
template <typename RewriteItem>
void TranslateItemList(SourceLine& line, const RewriteItem& rewriteItem, TrailingComma trailingComma) {
    for (;;) {
        rewriteItem(line);
        line.SkipBlanks();
        if (line.IsStatementEnd()) return;
        const int separator = line.Cursor();
        if (line.IsComma()) {
            line.Advance();
        } else {
            line.InsertText(separator, ",");
        }
        line.SkipBlanks();
        if (trailingComma == TrailingComma::Dropped && line.IsStatementEnd()) {
            line.DeleteText(separator, 1);
            return;
        }
    }
}

// Writes the ".START" line of a start address in front of the current line.
void WriteStartLine(TranslationContext& context, std::string_view address);

// The end statement: closes an open listing section; a start address after
// the word is read and translated by `readAddress` and goes out on a
// ".START" line of its own, out of the end statement.
template <typename ReadAddress>
void MoveStartAddressOut(TranslationContext& context, const ListingSections& listing, const ReadAddress& readAddress) {
    listing.Close(context);
    SourceLine& line = context.line;
    if (line.IsStatementEnd()) return;
    const int start = line.Cursor();
    const LineText address = readAddress(line);
    WriteStartLine(context, address.View());
    line.ReplaceSpan(start, {});
}

}  // namespace vexa

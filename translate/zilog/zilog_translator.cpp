// The line structure of Zilog sources: labels, definitions, listing control
// lines; the statement goes on to TranslateStatement.
#include "zilog_translator.h"

#include <algorithm>
#include <iterator>

#include "operand_reading.h"
#include "translate/frame/translator_driver.h"
#include "operands.h"
#include "statement_table.h"
#include "statements.h"

namespace vexa::zilog {

namespace {

constexpr std::string_view kHeaderLine = "\t.PROC\tZ80";

struct WordRow {
    std::string_view zilog;
    std::string_view vexa;
};

// Definition words after a name: the name stays, the word becomes the VEXA
// assignment.
constexpr WordRow definitionTable[] = {
    {"DEFL", "=="},
    {"EQU", "="},
};
static_assert(std::size(definitionTable) == 2);

const WordRow* FindDefinition(std::string_view word) {
    for (const WordRow& row : definitionTable) {
        if (row.zilog == word) return &row;
    }
    return nullptr;
}

// Whether the name at the cursor is a definition word; the cursor stays.
bool AtDefinitionWord(SourceLine& line) {
    // Most statements have an operand here: its first character tells.
    const char first = ToUpperCharacter(line.Current());
    if (std::none_of(std::begin(definitionTable), std::end(definitionTable),
                     [first](const WordRow& row) { return row.zilog.front() == first; })) {
        return false;
    }
    const int cursor = line.Cursor();
    const bool definition = FindDefinition(line.ReadName().View()) != nullptr;
    line.SetCursor(cursor);
    return definition;
}

// With the cursor on the word after a name: a definition word ("EQU",
// "DEFL") or, in the extended notation, "=" (but not "==").
bool AtDefinition(SourceLine& line) {
    if (line.Current() == '=') return line.At(line.Cursor() + 1) != '=';
    return AtDefinitionWord(line);
}

// The cursor is on the definition word (or "="). The word becomes the VEXA
// assignment; the name before it stays, without colon.
void TranslateDefinition(SourceLine& line, Notation notation) {
    if (line.Current() == '=') {
        line.Advance();
    } else {
        const ScannedName word = line.ReadName();
        const WordRow* definition = FindDefinition(word.View());
        line.ReplaceAt(word.start, static_cast<int>(definition->zilog.size()), definition->vexa);
    }
    line.SkipBlanks();
    const int start = line.Cursor();
    const LineText value = ReadConvertedExpression(line, notation, BlankInOperand::Belongs);
    line.ReplaceSpan(start, value.View());
}

// A label that begins with a mark of the extended notation ("." or "@"),
// written as VEXA takes it. A full stop begins a label only where a colon
// ends it, so that ".Z80" and other dotted words stay what they are.
void TranslateLabelMark(SourceLine& line) {
    const char mark = line.Current();
    const NameMarkRow* row = FindNameMark(mark);
    if (row == nullptr || mark == '_') return;
    const char first = ToUpperCharacter(line.At(line.Cursor() + 1));
    if (!((first >= 'A' && first <= 'Z') || first == '_')) return;
    int end = line.Cursor() + 1;
    while (IsNamePart(ToUpperCharacter(line.At(end)))) ++end;
    if (mark == '.' && line.At(end) != ':') return;
    const int cursor = line.Cursor();
    line.DeleteText(cursor, 1);
    line.InsertText(cursor, row->vexa);
    line.SetCursor(cursor);
}

}  // namespace

const TranslatorOptions zilogOptions{
    "Z80_VEXA   23-IV-1990",
    "Translates a Z80 Zilog source to a Z80 VEXA source.",
    "Supported processors: Z80, NSC800, HD64180.",
    "Z80_VEXA input_file output_file",
    "",
    ScannerOptions{},
    "/X",
};

void ZilogTranslator::HeaderStep(TranslationContext& context) {
    context.WriteOutputLine(kHeaderLine);
    state_ = {};
    const bool extended = context.run.extendedNotation;
    state_.notation = extended ? Notation::Extended : Notation::Zilog;
    ScannerOptions scanner = context.line.Options();
    scanner.blanksJoinOperators = extended;
    // A double-quoted text or character keeps its case in either notation;
    // only today's assemblers read escapes in it.
    scanner.doubleQuotes = true;
    scanner.backslashEscapes = extended;
    scanner.marksBeginNames = extended;
    context.line.SetOptions(scanner);
}

void ZilogTranslator::TranslateLine(TranslationContext& context) {
    SourceLine& line = context.line;
    const Notation notation = state_.notation;
    state_.labelColon = 0;
    if (line.Cursor() == 1 && line.Current() == '*') {
        line.SetChar(1, '\t');
        line.InsertText(2, ".");
        line.SetCursor(3);
        TranslateControlLine(context);
        return;
    }
    const bool extended = notation == Notation::Extended;
    if (extended) TranslateLabelMark(line);
    ScannedName word = line.ReadName();
    if (!word.Empty()) {
        if (line.Accept(':')) {
            state_.labelColon = line.Cursor() - 1;
            line.SkipBlanks();
            if (extended && AtDefinition(line)) {
                // "label: EQU value": the name is defined, not a label.
                line.DeleteText(state_.labelColon, 1);
                state_.labelColon = 0;
                TranslateDefinition(line, notation);
                return;
            }
            word = line.ReadName();
        } else {
            line.SkipBlanks();
            const ScannedName first = word;
            if (extended ? AtDefinition(line) : AtDefinitionWord(line)) {
                TranslateDefinition(line, notation);
                return;
            }
            if (first.start != 1) {
                word = first;
                line.SetCursor(first.end);
            } else if (extended && FindStatement(first.View(), true) != nullptr) {
                // A mnemonic or directive word in column 1 is the statement,
                // as today's assemblers read it: indented, so that it is no
                // label in VEXA either.
                line.InsertText(1, "\t");
                word = first.MovedBy(1);
                line.SetCursor(word.end);
            } else {
                // A word in column 1 is a label, written here without colon.
                // A mnemonic there is a label in Zilog's notation and an
                // instruction for most assemblers: marked.
                if (FindStatement(first.View()) != nullptr) MarkUnfaithful(line, 1, 1);
                const ScannedName second = line.ReadName();
                line.InsertText(first.end, ":");
                state_.labelColon = first.end;
                word = second.MovedBy(1);
            }
        }
    }
    if (!word.Empty()) {
        TranslateStatement(context, state_, word);
        return;
    }
    const int fullStop = line.Cursor();
    if (line.Accept('.')) {
        // The processor choice of the source becomes a comment.
        if (line.ReadName() == "Z80") line.InsertText(fullStop, ";");
    }
}

bool ZilogTranslator::TranslateListing(TranslationContext& context, ScannedName& word, std::string_view on,
                                       std::string_view off) {
    SourceLine& line = context.line;
    state_.listing.Begin(context);
    line.ReplaceAt(word.start, word.length, "LIST");
    word = line.ReadName();
    if (word == "ON") {
        line.ReplaceAt(word.start, 2, on);
        return true;
    }
    if (word == "OFF") {
        line.ReplaceAt(word.start, 3, off);
        return true;
    }
    line.SkipBlanks();
    return false;
}

void ZilogTranslator::TranslateControlLine(TranslationContext& context) {
    SourceLine& line = context.line;
    ScannedName word = line.ReadName();
    line.SkipBlanks();
    if (word == "EJECT") {
        line.ReplaceAt(word.start, 5, "CHAP");
    } else if (word == "HEADING") {
        line.ReplaceAt(word.start, 7, "TITLE");
    } else if (word == "INCLUDE") {
        line.ReplaceAt(word.start, 7, "INS");
    } else {
        // Any other word after LIST is taken as if it had been the control
        // word.
        if (word == "LIST" && TranslateListing(context, word, "TRUE", "FALSE")) return;
        if (word == "MACLIST" && TranslateListing(context, word, "TRUE ; mac", "FALSE ; mac")) return;
        if (word == "INCLUDE") line.ReplaceAt(word.start, 7, "INS");
    }
    line.SkipToStatementEnd();
}

int RunZilogTranslator(const std::vector<std::string>& arguments, Console& console, FileSystem& files) {
    ZilogTranslator translator;
    return RunTranslator(zilogOptions, translator, arguments, console, files);
}

int RunZilogTranslator(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files) {
    ZilogTranslator translator;
    return RunTranslator("Z80_VEXA", zilogOptions, translator, settings, streams, files);
}

const TranslatorProgram zilogProgram{
    "Z80_VEXA",
    "Translates a Z80, NSC800 or HD64180 source in Zilog mnemonics into VEXA source.\n",
    "prog.z80 prog.asm",
    "PROG.Z80 PROG_VEXA",
    true,
    RunZilogTranslator,
    RunZilogTranslator,
};

}  // namespace vexa::zilog

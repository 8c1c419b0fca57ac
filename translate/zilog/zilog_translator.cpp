#include "zilog_translator.h"

#include "operands.h"
#include "statement_table.h"

namespace vexa::zilog {

namespace {

constexpr std::string_view kHeaderLine = "\t.PROC\tZ80";
constexpr std::string_view kEndListLine = "\t.ENDLIST";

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

bool IsNameCharacter(char upper) {
    return (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9') || upper == '?' || upper == '_';
}

const WordRow* FindDefinition(std::string_view word) {
    for (const WordRow& row : definitionTable) {
        if (row.zilog == word) return &row;
    }
    return nullptr;
}

// With the cursor on the word after a name: a definition word ("EQU",
// "DEFL") or, in the extended notation, "=" (but not "==").
bool AtDefinition(SourceLine& line) {
    if (line.Current() == '=') return line.At(line.Cursor() + 1) != '=';
    const int cursor = line.Cursor();
    line.ReadName();
    const bool definition = FindDefinition(line.name.View()) != nullptr;
    line.SetCursor(cursor);
    line.nameStart = cursor;
    return definition;
}

// The cursor is on the definition word (read into `name`, or "="). The word
// becomes the VEXA assignment; the name before it stays, without colon.
void TranslateDefinition(SourceLine& line, Notation notation) {
    if (line.Current() == '=') {
        line.Advance();
    } else {
        line.ReadName();
        const WordRow* definition = FindDefinition(line.name.View());
        line.ReplaceName(static_cast<int>(definition->zilog.size()), definition->vexa);
    }
    line.SkipBlanks();
    const int start = line.Cursor();
    line.blankEndsOperand = false;
    const LineText value = ReadTranslatedExpression(line, notation);
    line.blankEndsOperand = true;
    line.ReplaceSpan(start, value.View());
    line.name.Clear();
}

// A label that begins with a mark of the extended notation ("." or "@"),
// written as VEXA takes it. A full stop begins a label only where a colon
// ends it, so that ".Z80" and other dotted words stay what they are.
void WriteLabelMark(SourceLine& line) {
    const char mark = line.Current();
    const NameMarkRow* row = FindNameMark(mark);
    if (row == nullptr || mark == '_') return;
    const char first = ToUpperCharacter(line.At(line.Cursor() + 1));
    if (!((first >= 'A' && first <= 'Z') || first == '_')) return;
    int end = line.Cursor() + 1;
    while (IsNameCharacter(ToUpperCharacter(line.At(end)))) ++end;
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
    context.line.blankEndsOperand = true;
    state_.listingOpen = false;
    const bool extended = context.run.extendedNotation;
    state_.notation = extended ? Notation::Extended : Notation::Zilog;
    context.line.blanksJoinOperators = extended;
    context.line.doubleQuotes = extended;
    context.line.marksBeginNames = extended;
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
    if (extended) WriteLabelMark(line);
    line.ReadName();
    if (!line.name.Empty()) {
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
            line.ReadName();
        } else {
            line.SkipBlanks();
            const BoundedText first = line.name;
            const int firstStart = line.nameStart;
            const int firstEnd = line.nameEnd;
            if (extended && AtDefinition(line)) {
                TranslateDefinition(line, notation);
                return;
            }
            line.ReadName();
            if (FindDefinition(line.name.View()) != nullptr) {
                line.SetCursor(line.nameStart);
                TranslateDefinition(line, notation);
                return;
            }
            if (firstStart == 1 && extended && IsColumnOneDirective(first.View())) {
                // A directive word in column 1: indented, so that it is no
                // label in VEXA either.
                line.InsertText(1, "\t");
                line.name = first;
                line.nameStart = firstStart + 1;
                line.nameEnd = firstEnd + 1;
                line.SetCursor(firstEnd + 1);
            } else if (firstStart == 1) {
                // A word in column 1 is a label, written here without colon.
                line.InsertText(firstEnd, ":");
                state_.labelColon = firstEnd;
                ++line.nameStart;
                ++line.nameEnd;
            } else {
                line.name = first;
                line.nameStart = firstStart;
                line.nameEnd = firstEnd;
                line.SetCursor(firstEnd);
            }
        }
    }
    if (!line.name.Empty()) {
        TranslateStatement(context, state_);
        return;
    }
    const int fullStop = line.Cursor();
    if (line.Accept('.')) {
        line.ReadName();
        // The processor choice of the source becomes a comment.
        if (line.name == "Z80") line.InsertText(fullStop, ";");
    }
}

bool ZilogTranslator::TranslateListing(TranslationContext& context, std::string_view on, std::string_view off) {
    SourceLine& line = context.line;
    if (state_.listingOpen) context.WriteOutputLine(kEndListLine);
    line.ReplaceName(line.name.Length(), "LIST");
    line.ReadName();
    state_.listingOpen = true;
    if (line.name == "ON") {
        line.ReplaceName(2, on);
        return true;
    }
    if (line.name == "OFF") {
        line.ReplaceName(3, off);
        return true;
    }
    line.SkipBlanks();
    return false;
}

void ZilogTranslator::TranslateControlLine(TranslationContext& context) {
    SourceLine& line = context.line;
    line.ReadName();
    line.SkipBlanks();
    if (line.name == "EJECT") {
        line.ReplaceName(5, "CHAP");
    } else if (line.name == "HEADING") {
        line.ReplaceName(7, "TITLE");
    } else if (line.name == "INCLUDE") {
        line.ReplaceName(7, "INS");
    } else {
        // Any other word after LIST is taken as if it had been the control
        // word.
        if (line.name == "LIST" && TranslateListing(context, "TRUE", "FALSE")) return;
        if (line.name == "MACLIST" && TranslateListing(context, "TRUE ; mac", "FALSE ; mac")) return;
        if (line.name == "INCLUDE") line.ReplaceName(7, "INS");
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

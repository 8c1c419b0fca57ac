#include "zilog_translator.h"

#include "operands.h"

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

const WordRow* FindDefinition(std::string_view word) {
    for (const WordRow& row : definitionTable) {
        if (row.zilog == word) return &row;
    }
    return nullptr;
}

}  // namespace

const TranslatorOptions zilogOptions{
    "Z80_VEXA   23-IV-1990",
    "Translates a Z80 Zilog source to a Z80 VEXA source.",
    "Supported processors: Z80, NSC800, HD64180.",
    "Z80_VEXA input_file output_file",
    "",
    ScannerOptions{},
};

void ZilogTranslator::HeaderStep(TranslationContext& context) {
    context.WriteOutputLine(kHeaderLine);
    context.line.blankEndsOperand = true;
    state_.listingOpen = false;
}

void ZilogTranslator::TranslateLine(TranslationContext& context) {
    SourceLine& line = context.line;
    state_.labelColon = 0;
    if (line.Cursor() == 1 && line.Current() == '*') {
        line.SetChar(1, '\t');
        line.InsertText(2, ".");
        line.SetCursor(3);
        TranslateControlLine(context);
        return;
    }
    line.ReadName();
    if (!line.name.Empty()) {
        if (line.Accept(':')) {
            state_.labelColon = line.Cursor() - 1;
            line.SkipBlanks();
            line.ReadName();
        } else {
            line.SkipBlanks();
            const BoundedText first = line.name;
            const int firstStart = line.nameStart;
            const int firstEnd = line.nameEnd;
            line.ReadName();
            if (const WordRow* definition = FindDefinition(line.name.View())) {
                line.ReplaceName(static_cast<int>(definition->zilog.size()), definition->vexa);
                line.SkipBlanks();
                const int start = line.Cursor();
                line.blankEndsOperand = false;
                line.ReadOperand();
                line.blankEndsOperand = true;
                BoundedText value = line.operand;
                TranslateExpression(value);
                line.ReplaceSpan(start, value.View());
                line.name.Clear();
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
    RunZilogTranslator,
    RunZilogTranslator,
};

}  // namespace vexa::zilog

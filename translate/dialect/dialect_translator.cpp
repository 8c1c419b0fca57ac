// The line structure of the LOAD dialect: labels, parameters and marker
// lines; then an instruction or a directive.
#include "translate/dialect/dialect_translator.h"

#include "translate/dialect/dialect_state.h"
#include "translate/dialect/directive_translation.h"
#include "translate/dialect/instruction_translation.h"
#include "translate/frame/translator_driver.h"

namespace vexa {

namespace dialect {
namespace {

// Steps over the label definitions that begin a statement (`name` has just
// been read); returns the statement word, or an empty name.
ScannedName ReadLabels(SourceLine& line, ScannedName name) {
    for (;;) {
        if (line.Accept(':')) {
            // a label definition
        } else if (line.Accept('$')) {
            if (line.Accept(':')) {
                // A local label definition: 1$: becomes A1$:, LOOP$: stays.
                if (name.numericLocal) line.ReplaceAt(name.start, 0, "A");
            } else {
                line.SkipBlanks();
                if (line.AtEndMark() || line.Current() != '=') {
                    line.ReportError(kLocalLabelWithoutColon);
                } else if (name.numericLocal) {
                    // An assignment to a numeric local label names the same
                    // symbol as its uses, which get the "A" too.
                    line.ReplaceAt(name.start, 0, "A");
                }
                return name;
            }
        } else {
            return name;
        }
        line.SkipBlanks();
        name = line.ReadName();
        if (name.Empty()) return name;
    }
}

// Classifies and translates one statement; the cursor stands on its first
// non-blank character.
void TranslateStatement(TranslationContext& context, DialectState& state) {
    SourceLine& line = context.line;
    ScannedName word = line.ReadName();
    if (!word.Empty()) word = ReadLabels(line, word);
    if (word.Empty()) {
        if (line.Accept('%')) {
            // A parameter: "%" and one digit.
            if (line.IsDigit()) {
                word.start = line.Cursor() - 1;
                word.Append('%');
                word.Append(line.Current());
                line.Advance();
                word.end = line.Cursor();
            } else {
                line.SetCursor(line.Cursor() - 1);
            }
        } else if (line.Accept('^')) {
            // An error marker line of an earlier translation: dropped whole,
            // whatever it shows, so that it raises no error of its own.
            context.run.writeLine = false;
            line.SetCursor(line.EndMarkPosition());
            return;
        }
    }
    if (!word.Empty()) {
        TranslateInstruction(line, word);
    } else if (line.Accept('.')) {
        TranslateDirective(context, state);
    }
}

class DialectTranslator : public LineTranslator {
public:
    // No header line; the listing starts closed.
    void HeaderStep(TranslationContext&) override { state_ = {}; }
    void TranslateLine(TranslationContext& context) override { TranslateStatement(context, state_); }

private:
    DialectState state_;
};

TranslatorOptions DialectOptions() {
    TranslatorOptions options;
    options.title = "Z80_NUMO   4-VIII-1989";
    options.purpose = "Translates a Z80 LOAD VEXA source to a Z80 MOVE VEXA source";
    options.purposeMore = "Attention: PELTOX .BASE default is 10!";
    options.usage = "Z80_NUMO input_file output_file";
    options.closingText = "End of Z80_NUMO";
    options.scanner = dialectScanner;
    return options;
}

}  // namespace
}  // namespace dialect

int RunDialectTranslator(const std::vector<std::string>& arguments, Console& console, FileSystem& files) {
    dialect::DialectTranslator translator;
    return RunTranslator(dialect::DialectOptions(), translator, arguments, console, files);
}

int RunDialectTranslator(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files) {
    dialect::DialectTranslator translator;
    return RunTranslator("Z80_NUMO", dialect::DialectOptions(), translator, settings, streams, files);
}

const TranslatorProgram dialectProgram{
    "Z80_NUMO",
    "Translates VEXA source from the LOAD dialect into the MOVE dialect.\n",
    "prog.vxl prog.asm",
    "PROG.VXL PROG_MOVE",
    false,
    RunDialectTranslator,
    RunDialectTranslator,
};

}  // namespace vexa

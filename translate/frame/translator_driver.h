// The driver shared by both translators: banner, file names from the command
// line or from prompts, the line loop that hands each statement to the
// program's own translation, error markers in the output, the end report.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "common/console.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "console_log.h"
#include "source_line.h"

namespace vexa {

// What a program tells the driver about itself.
struct TranslatorOptions {
    std::string_view title;        // the title line of the banner
    std::string_view purpose;      // the first line after it
    std::string_view purposeMore;  // the second line after it
    std::string_view usage;        // the usage line
    std::string_view closingText;  // written after the end report (after an empty line); empty for none
    ScannerOptions scanner;
    // The command-line option that turns on the extended notation ("/X");
    // empty when the program has none. Found anywhere and removed, as "/D".
    std::string_view extendedOption = {};
    // The extended notation from the start, for a front end that reads its
    // own command line.
    bool extendedNotation = false;
};

// The files, counters and flags of one translation run.
struct TranslationRun {
    static constexpr int kNameCapacity = 80;
    static constexpr int kProgressStep = 100;

    std::unique_ptr<LineReader> input;
    std::unique_ptr<TextWriter> output;
    long long sourceLines = 0;
    int progressCount = 0;
    bool echoInput = false;
    // The program also reads the common notations of today's assemblers.
    bool extendedNotation = false;
    bool aborted = false;
    // Set before each line is translated; a translation that wrote the
    // line's content itself clears it.
    bool writeLine = true;
    BoundedText inputName{kNameCapacity};
    BoundedText outputName{kNameCapacity};
};

// Everything a run works on, handed to the program's translation steps.
class TranslationContext {
public:
    TranslationContext(const ScannerOptions& scanner, Console& console) : log(console), line(scanner, log) {}

    // Writes a whole line to the output, in front of the current line.
    void WriteOutputLine(std::string_view text) { run.output->WriteLine(text); }

    ConsoleLog log;
    SourceLine line;
    TranslationRun run;
};

// The program's own part of a translator.
class LineTranslator {
public:
    virtual ~LineTranslator() = default;
    // Runs once before the first line is read: header lines of the output,
    // the program's flags.
    virtual void HeaderStep(TranslationContext&) {}
    // Translates the statement of one line in place; called with the cursor
    // on the first non-blank character of a line that is neither empty nor a
    // comment line.
    virtual void TranslateLine(TranslationContext& context) = 0;
    // Runs once after the last line: what the program held back.
    virtual void FinalStep(TranslationContext&) {}
};

// Error 46: text is left between the translated statement and its comment.
constexpr int kTextLeftInStatement = 46;

// The classic command line as OpenFiles reads it: joined, upper-cased, "/D"
// (and the extended option) taken out, then an input and an output name.
struct ClassicCommandLine {
    std::string inputName;
    std::string outputName;  // empty: asked for
    bool echoInput = false;
    bool extendedNotation = false;
    // The file the run opens first: the input name with its default
    // extension; empty when it is asked for.
    std::string inputFile;
};
ClassicCommandLine ReadClassicCommandLine(const std::vector<std::string>& arguments,
                                          std::string_view extendedOption = {});

// Takes the two names from the arguments or from prompts and opens both
// files; sets aborted when the user gives up with an empty answer. Throws
// InputEnded when standard input ends while a name is still needed.
// `extendedOption`, when not empty, is an option like "/D" that sets
// extendedNotation.
void OpenFiles(TranslationContext& context, const std::vector<std::string>& arguments, FileSystem& files,
               std::string_view extendedOption = {});

// Reports error 46 when anything but blanks is left of the statement.
void CheckStatementEnd(SourceLine& line);

// Error 46 at a form inside an operand that a conversion cannot carry over:
// `start` is where the operand begins in the line, `fault` the position in
// the operand that the conversion returned (0: none). The cursor stays.
void MarkUnfaithful(SourceLine& line, int start, int fault);

// The line loop: reads every input line, translates it and writes it with
// its error marker.
void TranslateLines(TranslationContext& context, LineTranslator& translator);

// A whole run; returns the exit status.
int RunTranslator(const TranslatorOptions& options, LineTranslator& translator,
                  const std::vector<std::string>& arguments, Console& console, FileSystem& files);

}  // namespace vexa

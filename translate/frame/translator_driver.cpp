/*
 * Carries one translation from the command line to the exit status. RunTranslator writes the
 * banner, OpenFiles settles both names and opens the files, and TranslateLines passes the input
 * line by line through the given LineTranslator and writes the result. They share one
 * TranslationContext: its run holds the names, files and counters, its log the console state and
 * its line the scanner. TranslateLines uses both files unchecked, so it may run only after
 * OpenFiles has returned with aborted still false.
 */
#include "translator_driver.h"

#include <new>
#include <optional>

#include "common/run_failure.h"

namespace vexa {

namespace {

constexpr int kWorkCapacity = 255;
constexpr int kFailureStatus = 1;

constexpr std::string_view kInputPrompt = "Input filename (.INP):  ";
constexpr std::string_view kOutputPrompt = "Output filename (.OUT): ";
constexpr std::string_view kInputExtension = ".INP";
constexpr std::string_view kOutputExtension = ".OUT";

// The next answer for a file name: the name from the command line once, then
// what is typed at the prompt (used as typed). Standard input that ends here
// leaves the run without a name, which ends it.
std::string NextAnswer(BoundedText& given, std::string_view prompt, Console& console) {
    if (!given.Empty()) {
        std::string answer = given.Str();
        // Clearing the name lets the loops of OpenFiles go on: a name that fails to open is given
        // once, and the next turn asks at the prompt.
        given.Clear();
        return answer;
    }
    console.Write(prompt);
    std::optional<std::string> typed = console.ReadLine();
    if (!typed) throw InputEnded("standard input ended while a file name was needed");
    return *typed;
}

// The answer as the name to use: cut to the work text, and given the default
// extension when it holds no full stop.
std::string WithDefaultExtension(const std::string& answer, std::string_view extension) {
    BoundedText name(kWorkCapacity, answer);
    if (name.Find(".") == 0) name.Append(extension);
    return name.Str();
}

void TrimSpaces(BoundedText& text) {
    for (;;) {
        if (text.At(1) == ' ') {
            text.Delete(1, 1);
        } else if (!text.Empty() && text.At(text.Length()) == ' ') {
            text.Truncate(text.Length() - 1);
        } else {
            return;
        }
    }
}

void WriteBanner(const TranslatorOptions& options, Console& console) {
    console.WriteLine();
    console.WriteLine(options.title);
    console.WriteLine();
    console.WriteLine(options.purpose);
    console.WriteLine(options.purposeMore);
    console.WriteLine(options.usage);
    console.WriteLine();
}

}  // namespace

// Joins the arguments with spaces, takes the options out and splits the rest at its first space.
// The arguments prog, out.txt and /d become "PROG OUT.TXT /D" with the option at 14; once it is
// deleted and the text trimmed, the first space is at 5, which gives the names "PROG" and
// "OUT.TXT".
ClassicCommandLine ReadClassicCommandLine(const std::vector<std::string>& arguments, std::string_view extendedOption) {
    ClassicCommandLine command;
    BoundedText work(kWorkCapacity);
    for (const std::string& argument : arguments) {
        work.Append(argument);
        work.Append(' ');
    }
    // Upper case lets "/d" match, and it also turns the names from the command line to upper case,
    // unlike names typed at the prompt.
    work.ToUpper();
    work.Append(' ');
    // "/D" is an option wherever it stands.
    const int option = work.Find("/D");
    command.echoInput = option != 0;
    if (command.echoInput) work.Delete(option, 2);
    if (!extendedOption.empty()) {
        // The search runs in upper-cased text, so extendedOption must be passed in upper case.
        if (const int extended = work.Find(extendedOption)) {
            work.Delete(extended, static_cast<int>(extendedOption.size()));
            command.extendedNotation = true;
        }
    }
    TrimSpaces(work);
    const int space = work.Find(" ");
    if (space == 0) {
        command.inputName = work.Str();
    } else {
        command.inputName = work.View().substr(0, static_cast<std::size_t>(space - 1));
        // The 1-based position of the space is the 0-based index of the character after it;
        // further spaces between the names are trimmed next.
        BoundedText rest(kWorkCapacity, work.View().substr(static_cast<std::size_t>(space)));
        TrimSpaces(rest);
        command.outputName = rest.Str();
    }
    BoundedText shortInput(TranslationRun::kNameCapacity, command.inputName);
    command.inputFile = shortInput.Empty() ? std::string() : WithDefaultExtension(shortInput.Str(), kInputExtension);
    return command;
}

// Returns with both files open, or with aborted set after an empty answer at a prompt; standard
// input that ends at a prompt leaves by InputEnded.
void OpenFiles(TranslationContext& context, const std::vector<std::string>& arguments, FileSystem& files,
               std::string_view extendedOption) {
    TranslationRun& run = context.run;
    Console& console = context.log.console;
    run.sourceLines = 0;
    run.progressCount = 0;
    run.aborted = false;
    context.log.errorCount = 0;
    context.log.consoleAtLineStart = true;

    const ClassicCommandLine command = ReadClassicCommandLine(arguments, extendedOption);
    run.echoInput = command.echoInput;
    // Only switched on here: RunTranslator has already set the program's own choice, which a
    // missing option must not clear.
    if (command.extendedNotation) run.extendedNotation = true;
    run.inputName.Assign(command.inputName);
    run.outputName.Assign(command.outputName);

    std::string inputName;
    for (;;) {
        const std::string answer = NextAnswer(run.inputName, kInputPrompt, console);
        if (answer.empty()) {
            run.aborted = true;
            return;
        }
        inputName = WithDefaultExtension(answer, kInputExtension);
        int failure = 0;
        if (auto file = files.OpenRead(inputName, &failure)) {
            run.input = std::make_unique<LineReader>(std::move(file));
            break;
        }
        console.WriteLine("Cannot open " + inputName + ": " + FileFailureText(failure, FileAccess::Read));
    }
    run.inputName.Assign(inputName);

    std::string outputName;
    for (;;) {
        std::string answer;
        try {
            answer = NextAnswer(run.outputName, kOutputPrompt, console);
        } catch (const InputEnded&) {
            run.input->Close();
            throw;
        }
        if (answer.empty()) {
            run.input->Close();
            run.aborted = true;
            return;
        }
        outputName = WithDefaultExtension(answer, kOutputExtension);
        // The output replaces its file when the run ends well: the source
        // would be lost.
        std::string reason = "it is the input";
        if (!files.SameFile(inputName, outputName)) {
            int failure = 0;
            if (auto file = files.Create(outputName, &failure)) {
                run.output = std::make_unique<TextWriter>(std::move(file));
                break;
            }
            reason = FileFailureText(failure, FileAccess::Create);
        }
        console.WriteLine("Cannot create " + outputName + ": " + reason);
    }
    run.outputName.Assign(outputName);
    console.Write("Input filename:  ");
    console.WriteLine(run.inputName.View());
    console.Write("Output filename: ");
    console.WriteLine(run.outputName.View());
}

// A translator must leave the cursor at the end of the statement; text left there is reported at
// the cursor. After an earlier error in the line, ReportError ignores this one.
void CheckStatementEnd(SourceLine& line) {
    line.SkipBlanks();
    if (!line.IsStatementEnd()) line.ReportError(kTextLeftInStatement);
}

void TranslateLines(TranslationContext& context, LineTranslator& translator) {
    TranslationRun& run = context.run;
    SourceLine& line = context.line;
    Console& console = context.log.console;
    translator.HeaderStep(context);

    std::string_view raw;
    std::string marker;
    while (run.input->NextLine(raw)) {
        if (run.echoInput) console.WriteLine(raw);
        line.Load(raw);
        ++run.sourceLines;
        ++run.progressCount;
        // One star for every kProgressStep lines; with the echo on, the lines themselves show the
        // progress and the count just starts again.
        if (run.progressCount == TranslationRun::kProgressStep) {
            if (!run.echoInput) {
                console.Write('*');
                context.log.consoleAtLineStart = false;
            }
            run.progressCount = 0;
        }
        line.SkipBlanks();
        // Set again for each line before the translator runs, so a translator that clears it does
        // so for the current line only.
        run.writeLine = true;
        // A blank line, or one whose first character after the blanks is a semicolon, skips the
        // translator and goes out as it was read.
        if (!line.IsStatementEnd()) {
            translator.TranslateLine(context);
            CheckStatementEnd(line);
        }
        if (run.writeLine) run.output->WriteLine(line.Statement());
        if (line.HasError()) {
            marker.clear();
            if (!run.writeLine) {
                // The line's content went out in lines of its own: show the
                // line as it stood at the error above the marker.
                marker.append("^ ");
                marker.append(line.ErrorText().View());
                run.output->WriteLine(marker);
                // The same two characters begin both rows, so the columns still match: error 45 at
                // column 3 gives "^   ^ 45".
                marker.assign("^ ");
            }
            AppendMarker(marker, line.ErrorText().View(), line.ErrorColumn(), line.ErrorNumber());
            run.output->WriteLine(marker);
        }
    }
    translator.FinalStep(context);
}

// Returns 0 when the run ended normally, even with errors counted in the source, and also after an
// empty answer for a file name; a failed close of the output or an exception caught here gives
// kFailureStatus.
int RunTranslator(const TranslatorOptions& options, LineTranslator& translator,
                  const std::vector<std::string>& arguments, Console& console, FileSystem& files) {
    // Declared outside the try block, so that the handlers can still end an open row of stars
    // before their message.
    TranslationContext context(options.scanner, console);
    try {
        WriteBanner(options, console);
        context.run.extendedNotation = options.extendedNotation;
        OpenFiles(context, arguments, files, options.extendedOption);
        if (context.run.aborted) return 0;
        TranslateLines(context, translator);

        TranslationRun& run = context.run;
        console.Write('\n');
        context.log.consoleAtLineStart = true;
        console.WriteLine("Source lines / errors: " + std::to_string(run.sourceLines) + " / " +
                          std::to_string(context.log.errorCount));
        if (!run.input->Close()) console.WriteLine("Cannot close input");
        // A failed close may have lost the last lines of the output.
        const bool outputClosed = run.output->Close();
        if (!outputClosed) console.WriteLine("Cannot close output");
        if (!options.closingText.empty()) {
            console.WriteLine();
            console.WriteLine(options.closingText);
        }
        console.Flush();
        return outputClosed ? 0 : kFailureStatus;
    } catch (const IoError& failure) {
        try {
            context.log.EnsureConsoleLineStart();
            console.WriteLine(std::string("Input/output error: ") + failure.what());
            console.Flush();
        } catch (const IoError&) {
            // The console itself failed; the status still tells.
        }
    } catch (const InputEnded& failure) {
        try {
            context.log.EnsureConsoleLineStart();
            console.WriteLine();
            console.WriteLine(std::string("Run ended: ") + failure.what());
            console.Flush();
        } catch (const IoError&) {
        }
    } catch (const std::bad_alloc&) {
        try {
            context.log.EnsureConsoleLineStart();
            console.WriteLine("Out of memory");
            console.Flush();
        } catch (const IoError&) {
        }
    }
    return kFailureStatus;
}

// Reports a fault inside a text that begins at start. The fault is counted from 1, and 0 means
// none: start 10 and fault 3 put the error in column 12. ReportError takes its column from the
// cursor, so the cursor is moved there and then put back for the scanning to go on.
void MarkUnfaithful(SourceLine& line, int start, int fault) {
    if (fault == 0) return;
    const int cursor = line.Cursor();
    line.SetCursor(start + fault - 1);
    line.ReportError(kTextLeftInStatement);
    line.SetCursor(cursor);
}

}  // namespace vexa

/*
 * Takes a translator program from its arguments to an exit status, choosing between a Unix-style
 * command line and a classic one. The Unix path parses the arguments into settings and hands them
 * to the program's `run` callback; RunTranslator is there for that callback, to open the files,
 * drive the line loop and turn the outcome into a status. The classic path passes the arguments on
 * unparsed with a console that can prompt. Messages and progress go to standard error, which
 * leaves standard output free for the translation.
 */
#include "unix_command_line.h"

#include <new>
#include <optional>
#include <sstream>

#include "common/option_parser.h"
#include "common/run_failure.h"

namespace vexa {

namespace {

// The optional parts depend on the same fields that Parse tests when it registers options:
// hasExtendedNotation for -x, assemblerChoices for --for. Change both places together, or the help
// will disagree with what is accepted.
std::string HelpText(const TranslatorProgram& program) {
    const std::string name(program.name);
    std::string help;
    help += "Usage: " + name + " [OPTIONS] [INPUT [OUTPUT]]\n";
    if (program.classicRun != nullptr) {
        help += "       " + name + (program.hasExtendedNotation ? " [/D] [/X]" : " [/D]") +
                " [input [output]]   (classic command line)\n";
    }
    help += std::string(program.description);
    help += "\n";
    if (program.hasExtendedNotation) {
        help += "  -x, --extended  also read the notations of today's Zilog-syntax assemblers\n"
                "                  ($1F, 0x1F, %0101, label: equ, .local names; classic: /X)\n";
    }
    if (!program.assemblerChoices.empty()) help += std::string(program.assemblerHelp);
    help += "  -q, --quiet     no progress display\n"
            "      --crlf      end output lines with CR LF (default LF)\n"
            "  -h, --help      show this help and exit\n"
            "  -V, --version   show the version and exit\n"
            "INPUT and OUTPUT are standard input and output when missing or '-'.\n";
    if (program.classicRun != nullptr) {
        help += "The options are read when an argument begins with '-', or when INPUT is a file\n"
                "that the classic command line, which upper-cases names, would take for another.\n";
    }
    help += "Errors in the source are shown on standard error and marked in the output.\n"
            "\n";
    help += "Example: " + name + " " + std::string(program.example) + "\n";
    if (program.classicRun != nullptr) help += "Classic: " + name + " " + std::string(program.classicExample) + "\n";
    help += "\n"
            "Exit status: 0 translated; 1 translated, with errors marked in the output;\n"
            "2 not translated (bad command line, a file that cannot be read or written).\n"
            "Manual: man " + name + "\n";
    return help;
}

// Only the exact name "-" is mapped, so "./-" still means a file of that name. Parse starts both
// names as "-", which sends a missing name through here as well.
std::string StandardName(const std::string& name) {
    return name == "-" ? std::string(FileSystem::kStandardStream) : name;
}

std::string Shown(const std::string& name) { return std::string(FileSystem::Shown(name)); }

// Returns a status when the run is already over (a bad command line, help or version) and nullopt
// when the caller should go on with `settings`. Callers must test the optional itself, since a
// contained 0 also means stop.
std::optional<int> Parse(const TranslatorProgram& program, const std::vector<std::string>& arguments,
                         StandardStreams& streams, TranslatorSettings& settings) {
    const std::string name(program.name);
    OptionParser parser{name};
    bool help = false;
    bool version = false;
    std::string input = "-";
    std::string output = "-";
    parser.Flag("-h,--help", help);
    parser.Flag("-V,--version", version);
    parser.Flag("-q,--quiet", settings.quiet);
    parser.Flag("--crlf", settings.crlf);
    if (program.hasExtendedNotation) parser.Flag("-x,--extended", settings.extendedNotation);
    // assemblerChoices only switches the option on here; the value is kept as a string in the
    // settings for the program's `run`.
    if (!program.assemblerChoices.empty()) parser.Value("--for", settings.assembler);
    parser.Positional("INPUT", input);
    parser.Positional("OUTPUT", output);
    // A parse error comes before help and version, and help comes before version when both are
    // given.
    if (const auto error = parser.Parse(arguments)) {
        streams.err << name << ": " << *error << '\n';
        WriteHelpHint(streams.err, name);
        return kNotTranslated;
    }
    if (help) {
        streams.out << HelpText(program);
        return kTranslatedClean;
    }
    if (version) {
        WriteVersion(streams.out, name);
        return kTranslatedClean;
    }
    settings.input = StandardName(input);
    settings.output = StandardName(output);
    return std::nullopt;
}

}  // namespace

int RunTranslator(std::string_view program, const TranslatorOptions& options, LineTranslator& translator,
                  const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files) {
    ProgressStream chatter(streams.err, program, streams.errorIsTerminal && !settings.quiet, true);
    // This command line asks nothing: the console never reads.
    std::istringstream noAnswers;
    Console console(noAnswers, chatter);
    TranslationContext context(options.scanner, console);
    TranslationRun& run = context.run;
    // Either source is enough to turn the notation on; leaving out -x does not cancel a program's
    // own default.
    run.extendedNotation = options.extendedNotation || settings.extendedNotation;
    // Every message after the set-up goes through here, so that it starts on a fresh line after
    // any progress text. An IoError from the console is swallowed because report also runs inside
    // the catch handlers below, where a second exception would leave the function before the
    // message is written.
    auto report = [&](const std::string& message) {
        try {
            context.log.EnsureConsoleLineStart();
        } catch (const IoError&) {
        }
        chatter.Finish();
        streams.err << program << ": " << message << '\n';
    };
    try {
        int failure = 0;
        // The input is opened first, so a missing source ends the run before any output is
        // created.
        auto input = files.OpenRead(settings.input, &failure);
        if (!input) {
            report("cannot open " + Shown(settings.input) + ": " + FileFailureText(failure, FileAccess::Read));
            return kNotTranslated;
        }
        run.input = std::make_unique<LineReader>(std::move(input));
        // The output replaces its file when the run ends well: the source
        // would be lost.
        if (files.SameFile(settings.input, settings.output)) {
            report("cannot create " + Shown(settings.output) + ": it is the input");
            return kNotTranslated;
        }
        auto output = files.Create(settings.output, &failure);
        if (!output) {
            report("cannot create " + Shown(settings.output) + ": " + FileFailureText(failure, FileAccess::Create));
            return kNotTranslated;
        }
        run.output = std::make_unique<TextWriter>(std::move(output));
        if (!settings.crlf) run.output->SetLineEnd("\n");
        run.inputName.Assign(Shown(settings.input));
        run.outputName.Assign(Shown(settings.output));

        TranslateLines(context, translator);
        context.log.EnsureConsoleLineStart();
        run.input->Close();
        // Closing can still fail after every line was translated, so it is checked before the
        // error count: such a run returns 2, not 0 or 1.
        if (!run.output->Close()) {
            report("cannot close " + Shown(settings.output) + ": its last lines may be lost");
            return kNotTranslated;
        }
        chatter.Finish();
        if (context.log.errorCount == 0) return kTranslatedClean;
        // With 3 errors in 120 lines this reads "3 errors in 120 lines, marked in" and the output
        // name, and the status is 1.
        report(std::to_string(context.log.errorCount) + (context.log.errorCount == 1 ? " error" : " errors") + " in " +
               std::to_string(run.sourceLines) + " lines, marked in " + Shown(settings.output));
        return kTranslatedWithErrors;
    } catch (const IoError& error) {
        // Both handlers fall through to the last return, so a run that breaks off midway gives
        // status 2 however many lines were done.
        report(std::string("input/output error: ") + error.what());
    } catch (const std::bad_alloc&) {
        report("out of memory");
    }
    return kNotTranslated;
}

int RunTranslatorProgram(const TranslatorProgram& program, const std::vector<std::string>& arguments,
                         StandardStreams& streams, FileSystem& files) {
    // Tested before the command line is chosen, so it is answered for programs without a classic
    // run too.
    if (IsClassicHelpRequest(arguments)) {
        streams.out << HelpText(program);
        return kTranslatedClean;
    }
    if (program.classicRun == nullptr) {
        TranslatorSettings settings;
        if (const auto status = Parse(program, arguments, streams, settings)) return *status;
        return program.run(settings, streams, files);
    }
    const std::string_view extendedOption = program.hasExtendedNotation ? "/X" : "";
    // The classic reading is made only to learn which file it would open first; ChooseCommandLine
    // weighs that name and the classic options against the arguments.
    ClassicReading classic{{"/D"}, ReadClassicCommandLine(arguments, extendedOption).inputFile};
    if (program.hasExtendedNotation) classic.options.push_back("/X");
    if (ChooseCommandLine(arguments, classic, files) == CommandLineStyle::Unix) {
        TranslatorSettings settings;
        if (const auto status = Parse(program, arguments, streams, settings)) return *status;
        return program.run(settings, streams, files);
    }
    // Unlike the console in RunTranslator, this one reads standard input, because the classic run
    // asks for names that are missing.
    Console console(streams.in, streams.out);
    return program.classicRun(arguments, console, files);
}

}  // namespace vexa

/*
 * Turns the program's arguments into one disassembly run and an exit status. After a check for the
 * classic help request, RunDisassemblerProgram chooses between the classic and the Unix-style
 * reading. For the latter, Parse checks the options and fills a DisassemblerSettings, and
 * RunDisassembler hands these to the run as ready-made answers to the set-up dialogue, then drives
 * the passes. Zilog syntax puts the same run into memory first and translates it afterwards.
 * Failures inside a run arrive as exceptions, which RunDisassembler turns into messages on the
 * error stream and a status.
 */
#include "disasm/unix_command_line.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <optional>
#include <sstream>

#include "common/console.h"
#include "common/option_parser.h"
#include "common/run_failure.h"
#include "disasm/command_line.h"
#include "disasm/disassembler.h"
#include "disasm/fatal_error.h"
#include "disasm/number_text.h"
#include "disasm/pass_driver.h"
#include "disasm/run_context.h"
#include "disasm/run_steps.h"
#include "translate/to_zilog/to_zilog_translator.h"

namespace vexa::disasm {

namespace {

constexpr std::string_view kProgram = "Z80_VEXADIS";
constexpr int kUsageError = kExitFatal;

// Printed for both the Unix-style and the classic help request. It repeats defaults and accepted
// names that Parse and ProcessorFromName hold separately, so a change there needs one here too.
constexpr std::string_view kHelp =
    "Usage: Z80_VEXADIS [OPTIONS] IMAGE\n"
    "       Z80_VEXADIS NAME [OUT/L | OUT/O] [/D] [/F:CTL] [/W:CTL] [/A] [/E] [/H] [/R]\n"
    "                   [/U] [/P:PAGE] [/C:a,b,...]\n"
    "Disassembles a raw memory image of 8080/8085, Z80/NSC800 or HD64180 code into\n"
    "VEXA source, or into a listing with address and code-byte columns.\n"
    "\n"
    "  -p, --processor NAME  z80 (default; also nsc800), hd64180 (also z180,\n"
    "                        64180) or 8080 (also 8085, i8080, i8085)\n"
    "      --io 8|16         I/O address width (default 8; not for 8080)\n"
    "  -s, --start ADDR      address of the first byte: 0x100, 100h, $100, 16'100\n"
    "                        or decimal (default 0)\n"
    "  -a, --areas           detect program and data areas\n"
    "  -c, --control FILE    a control file: entry points, data areas, tables,\n"
    "                        names and comments\n"
    "  -e, --entry ADDR      with --areas, an entry point (may be given more than\n"
    "                        once)\n"
    "      --deep            with --areas, look further for code: vectors, tables\n"
    "                        of code addresses, jump tables, loaded addresses,\n"
    "                        routines followed by inline bytes\n"
    "      --why             with --areas, a comment before every program area\n"
    "                        that says how it was found\n"
    "  -w, --write-control FILE  with --areas, write what the analysis decided as\n"
    "                        a control file: correct it and run again with -c\n"
    "      --hex             the image is Intel HEX records\n"
    "  -r, --xref            after every label, the addresses of the lines that\n"
    "                        use it: called from, jumped to from, read at ...\n"
    "      --html FILE       also write FILE, a page to browse: the listing with\n"
    "                        its labels linked, a map of the image, the notes\n"
    "      --numbers-below N 16-bit immediates below N are numbers, not labels\n"
    "  -u, --undocumented    name the undocumented instructions (IXH, SLL...) that\n"
    "                        are written as bytes in a comment\n"
    "  -d, --debugger        one pass, plain numbers instead of labels\n"
    "  -l, --listing         write a listing\n"
    "      --syntax vexa|zilog  VEXA source (default), or Zilog mnemonics as\n"
    "                        Z80_ZILOG writes them (a listing's columns in comments)\n"
    "      --for NAME        with --syntax zilog, the assembler: gas, pasmo or\n"
    "                        z80asm (default)\n"
    "  -o, --output FILE     write to FILE ('-' or none: standard output)\n"
    "      --crlf            end output lines with CR LF (default LF)\n"
    "  -i, --interactive     ask the set-up questions instead\n"
    "  -q, --quiet           no progress display\n"
    "  -v, --verbose         show what the passes report: the analysis, new\n"
    "                        symbols of the second pass, the line and symbol counts\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "IMAGE '-' is standard input. Messages go to standard error.\n"
    "The options are read when an argument begins with '-', or when IMAGE is a file\n"
    "that the classic command line would take for another (opense.rom for OPENSE.BIN).\n"
    "\n"
    "Example: Z80_VEXADIS -s 0x100 -a -o demo.asm DEMO.BIN\n"
    "Classic: Z80_VEXADIS DEMO \"/C:Z,8,16'100,N,Y\"\n"
    "\n"
    "Exit status: 0 written; 1 fatal error or bad command line; 2 input/output\n"
    "failure or out of memory.\n"
    "Manual: man Z80_VEXADIS\n";

// The processor that a --processor name stands for, in any case; the
// second names are the ones that the other tools of the field use.
std::optional<Processor> ProcessorFromName(std::string name) {
    // Only ASCII letters are folded, independent of the locale. The parameter is a copy, so the
    // caller's text keeps its case for error messages.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
    // Several names share one value, so nothing after this point can tell an 8085 from an 8080, or
    // an NSC800 from a Z80.
    static constexpr std::pair<std::string_view, Processor> kNames[] = {
        {"z80", Processor::Z80},         {"nsc800", Processor::Z80},      {"hd64180", Processor::HD64180},
        {"z180", Processor::HD64180},    {"64180", Processor::HD64180},   {"8080", Processor::I8080},
        {"8085", Processor::I8080},      {"i8080", Processor::I8080},     {"i8085", Processor::I8080},
    };
    for (const auto& [known, processor] : kNames) {
        if (name == known) return processor;
    }
    return std::nullopt;
}

// Replaces the user's "-" by the constant that later code compares with. Parse does this for the
// image and the output, so RunDisassembler expects names already converted.
std::string StandardName(const std::string& name) {
    return name == "-" ? std::string(FileSystem::kStandardStream) : name;
}

// The name the output's .TITLE line shows: the output's own name, or for
// standard output the image's name with the output's extension.
std::string TitleName(const DisassemblerSettings& settings) {
    const std::string_view extension = settings.listing ? ".LST" : ".ASM";
    if (settings.output != FileSystem::kStandardStream) return settings.output;
    if (settings.image == FileSystem::kStandardStream) return "-";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name. For
    // standard output, "roms/demo.bin" becomes "demo.ASM", or "demo.LST" for a listing.
    std::string name = settings.image.substr(settings.image.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place belongs to the name and is not an extension: ".rom" becomes ".rom.ASM".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + std::string(extension);
}

// Writes an address in the notation the dialogue reads, so 0xABCD becomes "16'ABCD". Four digits
// at most fit easily in the buffer, and to_chars writes lower-case letters, which is why they are
// raised afterwards.
std::string HexAnswer(std::uint16_t value) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    std::string text = "16'" + std::string(digits, end);
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) { return ch >= 'a' && ch <= 'f' ? ch - 'a' + 'A' : ch; });
    return text;
}

// The answers of the dialogue, in the order of its questions.
std::vector<std::string> Answers(const DisassemblerSettings& settings) {
    // The list has to follow the dialogue exactly, since answers are matched by position alone:
    // one too many or too few would shift the rest onto the wrong questions. A Z80 image at 0x100
    // with area detection gives Z, 8, 16'100, N, Y.
    std::vector<std::string> answers;
    switch (settings.processor) {
        case Processor::Z80: answers.push_back("Z"); break;
        case Processor::HD64180: answers.push_back("H"); break;
        case Processor::I8080: answers.push_back("I"); break;
    }
    // The 8080 has no I/O width to choose, so this answer is left out rather than left blank.
    if (settings.processor != Processor::I8080) answers.push_back(settings.io16 ? "16" : "8");
    answers.push_back(HexAnswer(settings.start));
    answers.push_back(settings.debugger ? "Y" : "N");
    // Area detection is a question only when the debugger mode was declined.
    if (!settings.debugger) answers.push_back(settings.areas ? "Y" : "N");
    return answers;
}

void OpenFiles(DisassemblyRun& run, const DisassemblerSettings& settings) {
    RunOptions& options = run.options;
    // These four are set before OpenRunFiles receives the run; the options further down are set
    // after it. Moving a line across that call changes what the call can see.
    options.controlFile = settings.controlFile;
    options.crossReferences = settings.crossReferences;
    options.pageFile = settings.pageFile;
    options.writeControl = settings.writeControl;
    OpenRunFiles(run, settings.image, settings.output);
    // Has to follow OpenRunFiles, because it uses run.output. With --crlf the output's own line
    // end is left alone.
    if (!settings.crlf) run.output->SetLineEnd("\n");
    run.fileName = TitleName(settings);

    options.listing = settings.listing;
    options.indent = settings.listing ? "\t\t\t" : "";
    options.entryPoints = settings.entries;
    options.deepAnalysis = settings.deep;
    options.why = settings.why;
    options.hexInput = settings.hex;
    options.numbersBelow = settings.numbersBelow;
    options.undocumented = settings.undocumented;
    // An interactive run leaves here without prepared answers, so that the dialogue asks its
    // questions. The options above still apply to it.
    if (settings.interactive) return;
    const std::vector<std::string> answers = Answers(settings);
    // The answers are stored from index 0, while nextEntry is set to 1. Both happen only for a run
    // that is not interactive.
    for (std::size_t i = 0; i < answers.size(); ++i) run.entries.entry[i] = answers[i];
    run.entries.nextEntry = 1;
}

// Parses the Unix-style command line into settings; a status when the run
// ends here (help, version, a bad command line).
std::optional<int> Parse(const std::vector<std::string>& arguments, StandardStreams& streams,
                         DisassemblerSettings& settings) {
    // The variables' initial values are the defaults of their options. Values that need checking
    // or converting go into local strings first; the others go straight into settings. None of
    // them may be read before parser.Parse has run.
    OptionParser parser{std::string(kProgram)};
    bool help = false;
    bool version = false;
    std::string processor = "z80";
    std::string io = "8";
    std::string start;
    std::string image;
    std::string output = "-";
    parser.Flag("-h,--help", help);
    parser.Flag("-V,--version", version);
    parser.Value("-p,--processor", processor);
    parser.Value("--io", io);
    parser.Value("-s,--start", start);
    parser.Flag("-a,--areas", settings.areas);
    parser.Flag("-d,--debugger", settings.debugger);
    parser.Flag("-l,--listing", settings.listing);
    parser.Value("-o,--output", output);
    parser.Flag("-i,--interactive", settings.interactive);
    parser.Flag("-q,--quiet", settings.quiet);
    parser.Flag("-v,--verbose", settings.verbose);
    parser.Flag("--crlf", settings.crlf);
    parser.Value("-c,--control", settings.controlFile);
    // Collected as text, because each address is converted and checked only after the whole
    // command line has been read.
    std::vector<std::string> entries;
    parser.Values("-e,--entry", entries);
    parser.Flag("--deep", settings.deep);
    parser.Flag("--why", settings.why);
    parser.Flag("--hex", settings.hex);
    parser.Flag("-r,--xref", settings.crossReferences);
    parser.Value("--html", settings.pageFile);
    parser.Flag("-u,--undocumented", settings.undocumented);
    parser.Value("-w,--write-control", settings.writeControl);
    std::string numbersBelow;
    parser.Value("--numbers-below", numbersBelow);
    std::string syntax = "vexa";
    parser.Value("--syntax", syntax);
    parser.Value("--for", settings.assembler);
    parser.Positional("IMAGE", image);
    parser.Excludes("--debugger", "--areas");
    // These are the options whose values Answers would supply. In an interactive run the user
    // gives them in the dialogue, so allowing both would leave two sources for one setting.
    for (const char* option : {"--processor", "--io", "--start", "--areas", "--debugger"}) {
        parser.Excludes("--interactive", option);
    }

    // Reports the problem and returns the usage status, so that each check below can end Parse in
    // a single return. Leaving Parse with nullopt is what tells the caller to go on.
    auto complain = [&](const std::string& message) {
        streams.err << kProgram << ": " << message << '\n';
        WriteHelpHint(streams.err, kProgram);
        return kUsageError;
    };
    if (const auto error = parser.Parse(arguments)) return complain(*error);
    // Help and version come after the syntax check but before the check for an image, so neither
    // of them needs an image name.
    if (help) {
        streams.out << kHelp;
        return kExitOk;
    }
    if (version) {
        WriteVersion(streams.out, kProgram);
        return kExitOk;
    }
    if (image.empty()) return complain("an image file is needed");
    if (syntax != "vexa" && syntax != "zilog") return complain("--syntax: vexa or zilog, not " + syntax);
    settings.zilogSyntax = syntax == "zilog";
    if (parser.Given("--for") && !settings.zilogSyntax) return complain("--for works with --syntax zilog only");
    // An empty assembler name skips the lookup and stays empty, which stands for the default
    // assembler.
    if (settings.zilogSyntax && !settings.assembler.empty() && to_zilog::FindAssembler(settings.assembler) == nullptr) {
        return complain("--for: gas, pasmo or z80asm, not " + settings.assembler);
    }
    const auto chosen = ProcessorFromName(processor);
    if (!chosen) return complain("--processor: z80, hd64180 or 8080 (or another name of one of them), not " + processor);
    settings.processor = *chosen;
    if (io != "8" && io != "16") return complain("--io: 8 or 16, not " + io);
    // Tests whether the option was given, not its value: io is "8" by default, so the value alone
    // cannot show that the user wrote it. Even --io 8 is refused for an 8080.
    if (settings.processor == Processor::I8080 && parser.Given("--io")) return complain("--io does not apply to 8080");
    settings.io16 = io == "16";
    // Without the option the start address keeps its default of 0, and the empty string is never
    // parsed.
    if (parser.Given("--start")) {
        const auto address = ParseAddress(start);
        if (!address) return complain("--start: not an address from 0 to 0xFFFF: " + start);
        settings.start = *address;
    }
    for (const std::string& entry : entries) {
        const auto address = ParseAddress(entry);
        if (!address) return complain("--entry: not an address from 0 to 0xFFFF: " + entry);
        settings.entries.push_back(*address);
    }
    if (parser.Given("--numbers-below")) {
        const auto limit = NumberFromText(numbersBelow);
        // The limit may be 0x10000, one more than an address can be, so that every 16-bit
        // immediate can count as a number. That is why this uses NumberFromText and a 32-bit
        // setting instead of ParseAddress.
        if (!limit || *limit > 0x10000) return complain("--numbers-below: not a number from 0 to 0x10000: " + numbersBelow);
        settings.numbersBelow = *limit;
    }
    if (parser.Given("--control") && settings.controlFile.empty()) return complain("--control: a file name is needed");
    // The page is a separate file beside the main output, so "-" is refused here, as it is for
    // --write-control below.
    if (parser.Given("--html") && (settings.pageFile.empty() || settings.pageFile == "-")) {
        return complain("--html: the name of a file is needed");
    }
    if (settings.crossReferences && settings.debugger) return complain("--xref: the debugger mode writes no labels");
    if (parser.Given("--write-control")) {
        if (settings.writeControl.empty() || settings.writeControl == "-") {
            return complain("--write-control: a file name is needed");
        }
        // An interactive run is let through because the areas question has not been asked yet when
        // the options are parsed.
        if (!settings.areas && !settings.interactive) return complain("--write-control works with --areas only");
    }
    // Unlike --write-control, this is only a warning, and the run continues.
    if (settings.deep && !settings.areas && !settings.interactive) {
        streams.err << kProgram << ": --deep works with --areas only: not used\n";
    }
    settings.image = StandardName(image);
    settings.output = StandardName(output);
    // Standard input cannot supply both the image and the answers. The test compares with the
    // constant, so it has to come after StandardName has converted the name.
    if (settings.interactive && settings.image == FileSystem::kStandardStream) {
        return complain("--interactive reads the answers from standard input, so the image cannot come from there");
    }
    // The limit comes from BoundedText but the message spells out the number, so a change of that
    // capacity has to be made in the message as well.
    if (settings.image.size() > static_cast<std::size_t>(BoundedText::kMaxCapacity)) {
        return complain("the image's name is longer than 255 characters");
    }
    return std::nullopt;
}

std::string Shown(const std::string& name) { return std::string(FileSystem::Shown(name)); }

// Tries the classic parse only to learn which code file it would open, so that ChooseCommandLine
// can weigh that reading against the Unix-style one. When the trial stops with FatalStop,
// firstFile stays empty and nothing is printed here.
ClassicReading ClassicReadingOf(const std::vector<std::string>& arguments) {
    // The switches of the classic command line as the help text shows them; those that take a
    // value are listed with their colon.
    ClassicReading classic{{"/C:", "/F:", "/W:", "/D", "/A", "/E", "/H", "/L", "/O", "/R", "/U", "/P:"}, {}};
    try {
        classic.firstFile = ParseCommandLine(arguments).codeFile.Str();
    } catch (const FatalStop&) {
        // An empty command line: the classic one reports it.
    }
    return classic;
}

}  // namespace

std::optional<std::uint16_t> ParseAddress(std::string_view text) {
    const auto value = NumberFromText(text);
    // The range is checked before the cast, because narrowing would turn 0x10000 into address 0.
    // 0xFFFF is the largest value accepted.
    if (!value || *value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

int RunDisassembler(const DisassemblerSettings& settings, StandardStreams& streams, FileSystem& files) {
    // The console writes through this stream to standard error, which keeps standard output free
    // for the disassembly. Progress is shown only on a terminal and without --quiet.
    ProgressStream chatter(streams.err, kProgram, streams.errorIsTerminal && !settings.quiet, settings.interactive);
    Console console(streams.in, chatter);
    // Finishes the progress display first, since the message goes to the same stream.
    auto report = [&](const std::string& message) {
        chatter.Finish();
        streams.err << kProgram << ": " << message << '\n';
    };
    // There are two levels of handlers. The inner one needs the run alive to discard and close its
    // files after a FatalStop. The outer one also covers the construction of the run and anything
    // thrown during that cleanup, and by then the run has been destroyed, so it can only report.
    try {
        DisassemblyRun run(console, files);
        try {
            OpenFiles(run, settings);
            SetUpRun(run);
            // The console passes its text on only when the run asks questions,
            // or, from the passes on, when asked to.
            if (!settings.interactive) {
                for (const std::string& note : run.notes) report(note);
            }
            if (settings.verbose) chatter.PassText(true);
            RunPasses(run);
            WriteControlOutput(run);
            // A failed close can lose text that was still buffered, so the run counts as failed
            // even though all passes were completed.
            if (!CloseFiles(run)) {
                report("cannot close " + Shown(settings.output) + ": its last lines may be lost");
                return kExitFatal;
            }
            chatter.Finish();
            return kExitOk;
        } catch (const FatalStop& fatal) {
            // The outputs are discarded before the files are closed. The result of this close is
            // ignored, because the run already ends with a fatal status.
            DiscardOutputs(run);
            CloseFiles(run);
            // The general text is the fallback. The three codes below replace it with a message
            // that shows the file concerned: the image's name from the settings, the file being
            // created from run.creating, or the page's details from the exception itself.
            std::string message = FatalMessage(fatal, run.fileName.View());
            if (fatal.Code() == FatalCode::CannotOpen) message = "cannot open " + Shown(settings.image) + ": " + fatal.Detail();
            if (fatal.Code() == FatalCode::CannotCreate) {
                message = "cannot create " + Shown(run.creating) + ": " + fatal.Detail();
            }
            if (fatal.Code() == FatalCode::CannotCreatePage) message = "cannot create " + fatal.Detail();
            report(message);
            return kExitFatal;
        }
    } catch (const IoError& error) {
        report(std::string("input/output error: ") + error.what());
    } catch (const InputEnded& error) {
        report(std::string("run ended: ") + error.what());
    } catch (const std::bad_alloc&) {
        report("out of memory");
    }
    // Reached only after one of the outer handlers has reported; these failures share the status
    // that the help text lists as 2.
    return kExitRunFailure;
}

static int RunDisassemblerInZilogSyntax(const DisassemblerSettings& settings, StandardStreams& streams, FileSystem& files) {
    // The VEXA output, kept in memory, through Z80_ZILOG's translation: the
    // same text as the two programs in a pipe.
    PipeStage pipe(files);
    const int status = RunDisassembler(settings, streams, pipe);
    // A failed disassembly ends here with its own status and message, and no translation is
    // attempted.
    if (status != kExitOk) return status;
    // Has to stand between the two runs, because both work on the same pipe and with the same
    // output name: the first leaves its text in memory, the second writes the translation.
    pipe.PassOutputs(pipe.Kept());
    TranslatorSettings translation;
    translation.output = settings.output;
    // Set whatever the user's --quiet says; that option governs only the disassembler's own run.
    translation.quiet = true;
    translation.crlf = settings.crlf;
    translation.assembler = settings.assembler;
    // The translator has its own set of results, mapped here to the disassembler's statuses: a
    // translation with errors counts as fatal, and any other result as a run failure.
    switch (to_zilog::RunToZilog(translation, streams, pipe)) {
        case kTranslatedClean:
            return kExitOk;
        case kTranslatedWithErrors:
            return kExitFatal;
        default:
            return kExitRunFailure;
    }
}

int RunDisassemblerProgram(const std::vector<std::string>& arguments, StandardStreams& streams, FileSystem& files) {
    if (IsClassicHelpRequest(arguments)) {
        streams.out << kHelp;
        return kExitOk;
    }
    if (ChooseCommandLine(arguments, ClassicReadingOf(arguments), files) == CommandLineStyle::Unix) {
        DisassemblerSettings settings;
        // A status from Parse means the program is finished, which includes success after --help
        // or --version.
        if (const auto status = Parse(arguments, streams, settings)) return *status;
        if (settings.zilogSyntax) return RunDisassemblerInZilogSyntax(settings, streams, files);
        return RunDisassembler(settings, streams, files);
    }
    // The classic run talks on standard output directly, without the ProgressStream that the
    // Unix-style run puts in between.
    Console console(streams.in, streams.out);
    // Calls the overload that takes the raw arguments and a console, not the one defined above.
    const int status = RunDisassembler(arguments, console, files);
    // The hint follows whatever the classic run has printed and leaves its status unchanged.
    if (arguments.empty()) {
        streams.out << "Try 'Z80_VEXADIS --help' for more information.\n";
    }
    return status;
}

}  // namespace vexa::disasm

// The frame of a disassembler run: the command line, the pre-set answers,
// the set-up dialogue, the header of the output and the closing of the files.
#include <algorithm>
#include <new>
#include <string>

#include "common/run_failure.h"
#include "disasm/disassembler.h"
#include "disasm/fatal_error.h"
#include "disasm/hex_digits.h"
#include "disasm/pass_driver.h"
#include "disasm/run_context.h"

namespace vexa::disasm {

namespace {

constexpr int kNameCapacity = 60;
constexpr int kAnswerCapacity = 255;
constexpr char kCarriageReturn = '\r';
constexpr char kTab = '\t';
constexpr std::string_view kThreeTabs = "\t\t\t";
constexpr std::string_view kBanner = "Z80 VEXA DISASSEMBLER   1.0   6-II-1994";

bool IsBlank(char ch) { return ch == ' ' || ch == kTab; }

// Characters of a code file name besides letters and digits.
bool IsNameCharacter(char ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    // A dot and a slash are not in this set, so either ends the name: PROG.BIN yields PROG, to
    // which the caller appends .BIN again, and PROG/L yields PROG with the option left over.
    // Lowercase letters end it too, which is why the command line is put in upper case before it
    // is scanned.
    return std::string_view("#$-:@\\_").find(ch) != std::string_view::npos;
}

// Converts ASCII letters only and leaves every other character as it is, independent of the
// locale.
char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The output base name: the word written directly before the option that
// starts at `slash`, stepping back over two-character options written
// directly before it (as in OUT/D/L).
BoundedText WordBeforeOption(const BoundedText& commandLine, int slash) {
    // For " PROG OUT/D/L" the search for /L gives position 12. The first round finds another slash
    // two places back and steps to 10, the second steps to 9, the T of OUT, and the loop ends
    // because that is no slash.
    int position = slash;
    while (commandLine.At(position) == '/' && position > 2) {
        const int at = position;
        position -= 1;
        if (commandLine.At(at - 2) == '/') position -= 1;
    }
    // Walks back to the blank before the word. In the example it stops at position 6 with a count
    // of 3. Positions count from 1 and substr from 0, so the blank's position is also the substr
    // index of the word's first character.
    int count = 0;
    while (position >= 1 && !IsBlank(commandLine.At(position))) {
        --position;
        ++count;
    }
    return BoundedText(kNameCapacity, commandLine.View().substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count)));
}

void ReadCommandEntries(DisassemblyRun& run) {
    CommandEntries& entries = run.entries;
    for (BoundedText& entry : entries.entry) entry.Clear();
    // Positions from Find count from 1, so 0 means that the option is absent. nextEntry then keeps
    // its initial 0 and the questions go to the console.
    const int option = run.commandLine.Find("/C:");
    if (option == 0) return;
    entries.nextEntry = 1;
    const int length = run.commandLine.Length();
    int number = 1;
    BoundedText current(CommandEntries::kEntryCapacity);
    for (int position = option + 3; position <= length; ++position) {
        const char ch = run.commandLine.At(position);
        if (ch == ',') {
            entries.entry[static_cast<std::size_t>(number - 1)] = current.View();
            // The number stays at the last entry once it is reached, so with more than ten entries
            // each further one replaces the tenth.
            number = std::min(number + 1, CommandEntries::kCount);
            current.Clear();
        } else if (ch >= '!' && ch <= '~') {
            current += ch;
        } else {
            // The first blank or control character ends the list and stores the entry being
            // collected. The blank put after each argument and the closing carriage return supply
            // that end, so the last entry needs no comma after it.
            entries.entry[static_cast<std::size_t>(number - 1)] = current.View();
            return;
        }
    }
}

void ShowEntries(DisassemblyRun& run) {
    for (int number = 1; number <= CommandEntries::kCount; ++number) {
        // Pads one-digit numbers so that the colons line up with that of entry 10.
        std::string text = number < 10 ? " " : "";
        text += std::to_string(number);
        text += ": ";
        text += run.entries.entry[static_cast<std::size_t>(number - 1)].View();
        run.console.WriteLine(text);
    }
}

void WriteDirective(DisassemblyRun& run, std::string_view directive, std::string_view operand) {
    TextWriter& out = *run.output;
    out.Write(run.options.indent.View());
    out.Write(kTab);
    out.Write(directive);
    out.Write(kTab);
    out.WriteLine(operand);
}

// Only the first character counts, in either case, so "y" and "Yes" both agree and other text
// declines.
bool StartsWithYes(const BoundedText& answer) { return Upper(answer.At(1)) == 'Y'; }

// Needs the finished dialogue: the processor answers fill both processor operands and the start
// address becomes the .LOC operand, so a start of 256 is written as 16'100. The title is the
// output's name, because fileName has been switched to it by then.
void WriteHeader(DisassemblyRun& run) {
    const RunOptions& options = run.options;
    WriteDirective(run, ".TITLE", run.fileName.View());
    WriteDirective(run, ".PROC", options.procName.View());
    if (!options.procSet.Empty()) {
        run.output->Write(options.indent.View());
        run.output->Write(kTab);
        run.output->Write(".PROCSET ");
        run.output->WriteLine(options.procSet.View());
    }
    WriteDirective(run, ".BASE", "10'10");
    run.output->WriteLine();
    std::string location = "16'";
    location += Hex(options.startAddress, Digits::UpToFour).View();
    WriteDirective(run, ".LOC", location);
    run.output->WriteLine();
}

// Writes a report on the console; a console that fails here cannot be told.
void Report(Console& console, const std::string& text) {
    try {
        console.WriteLine();
        console.WriteLine(text);
        console.Flush();
    } catch (const IoError&) {
    }
}

// Works in a fixed order: the code file is opened before the output is created, so a code file
// that cannot be opened stops the run without leaving a new output behind. The listing flag must
// be known before the indent is chosen, and the pre-set entries must be read before the dialogue
// asks its first question.
void ParseCommandLine(DisassemblyRun& run, const std::vector<std::string>& arguments) {
    RunOptions& options = run.options;
    BoundedText joined(255);
    for (const std::string& argument : arguments) {
        joined += argument;
        joined += ' ';
    }
    joined.ToUpper();
    run.commandLine = " ";
    run.commandLine += joined.View();
    run.commandLine += kCarriageReturn;
    // Without arguments the line holds just the leading blank and the carriage return, which makes
    // a length of 2.
    if (run.commandLine.Length() <= 2) StopRun(FatalCode::CommandLineEmpty);

    // The code file.
    int position = 1;
    while (IsBlank(run.commandLine.At(position))) ++position;
    const int nameStart = position;
    while (IsNameCharacter(run.commandLine.At(position))) ++position;
    // The scan stops at the first character that is not part of the name, at the latest at the
    // carriage return. Subtracting 1 turns the 1-based start into a substr index.
    BoundedText baseName(kNameCapacity, run.commandLine.View().substr(static_cast<std::size_t>(nameStart - 1),
                                                                      static_cast<std::size_t>(position - nameStart)));
    run.fileName = baseName.View();
    run.fileName += ".BIN";
    run.inputName = run.fileName.View();
    auto input = run.files.OpenRead(run.inputName.View());
    if (!input) StopRun(FatalCode::CannotOpen);
    run.reader.Open(std::move(input));

    // The output.
    BoundedText outputName(kNameCapacity);
    const int listingOption = run.commandLine.Find("/L");
    const int otherOption = run.commandLine.Find("/O");
    if (listingOption != 0 || otherOption != 0) {
        // When both /L and /O are present, /L decides the format and also which word gives the
        // output name.
        options.listing = listingOption != 0;
        const BoundedText word = WordBeforeOption(run.commandLine, options.listing ? listingOption : otherOption);
        outputName = word.View();
        // A word that ends in a colon is used as it stands, without an extension.
        if (word.At(word.Length()) != ':') outputName += options.listing ? ".LST" : ".ASM";
    } else {
        outputName = run.fileName.View();
        // Drops the last three characters but keeps the dot, so PROG.BIN becomes PROG. and then
        // PROG.ASM.
        outputName.Truncate(std::max(outputName.Length() - 3, 0));
        outputName += "ASM";
    }
    // Fatal messages print fileName, so it names the code file while that is being opened and the
    // output from here on. inputName still holds the code file's name for the comparison below.
    run.fileName = outputName.View();
    // Replacing the code file by its own disassembly would destroy the input.
    if (run.files.SameFile(run.inputName.View(), outputName.View())) StopRun(FatalCode::CannotCreate);
    auto output = run.files.Create(outputName.View());
    if (!output) StopRun(FatalCode::CannotCreate);
    run.output = std::make_unique<TextWriter>(std::move(output));

    options.showEntries = run.commandLine.Find("/D") != 0;
    options.indent = options.listing ? kThreeTabs : std::string_view();
    ReadCommandEntries(run);
    if (options.showEntries) ShowEntries(run);
}

// The answer to the question just printed; `fromEndedConsole` tells that it
// was to be read from the console but the console input had ended.
BoundedText NextAnswer(DisassemblyRun& run, bool* fromEndedConsole = nullptr) {
    if (fromEndedConsole != nullptr) *fromEndedConsole = false;
    CommandEntries& entries = run.entries;
    if (entries.nextEntry != 0) {
        const int number = entries.nextEntry;
        // The count moves on even when the entry turns out to be empty, which keeps later entries
        // matched to their questions: with /C:Z,,256 the second question goes to the console and
        // the third still takes 256. After the tenth entry the questions go to the console.
        ++entries.nextEntry;
        if (number >= 1 && number <= CommandEntries::kCount) {
            const BoundedText& entry = entries.entry[static_cast<std::size_t>(number - 1)];
            if (!entry.Empty()) {
                // Echoes the pre-set answer after the prompt, so the console shows the dialogue as
                // if it had been typed.
                run.console.WriteLine(entry.View());
                return BoundedText(kAnswerCapacity, entry.View());
            }
        }
    }
    const auto line = run.console.ReadLine();
    if (!line) {
        if (fromEndedConsole != nullptr) *fromEndedConsole = true;
        return BoundedText(kAnswerCapacity);
    }
    return BoundedText(kAnswerCapacity, *line);
}

// Reading stops at the first character that is no digit of the base, and an answer without digits
// gives 0. The value is kept to 16 bits at each step: 16'1F gives 1, then 1 * 16 + 15 = 31, while
// 70000 wraps to 4464.
std::uint16_t ReadNumber(DisassemblyRun& run) {
    BoundedText answer(kNameCapacity, NextAnswer(run).View());
    if (answer.Empty()) answer = "0";
    unsigned base = 10;
    int position = 1;
    if (answer.View().substr(0, 3) == "16'") {
        base = 16;
        position = 4;
    }
    std::uint16_t value = 0;
    for (; position <= answer.Length(); ++position) {
        const char ch = Upper(answer.At(position));
        unsigned digit = 0;
        if (ch >= '0' && ch <= '9') {
            digit = static_cast<unsigned>(ch - '0');
        } else if (base == 16 && ch >= 'A' && ch <= 'F') {
            digit = static_cast<unsigned>(ch - 'A' + 10);
        } else {
            break;
        }
        value = static_cast<std::uint16_t>(value * base + digit);
    }
    return value;
}

void AskProcessor(DisassemblyRun& run) {
    RunOptions& options = run.options;
    run.console.WriteLine(kBanner);
    run.output->Write(options.indent.View());
    run.output->Write("; ");
    run.output->WriteLine(kBanner);
    run.output->WriteLine();
    options.processor.io16 = false;

    // Each round resets the three settings and takes a new answer, so a rejected pre-set entry
    // uses up its place and the next entry answers the repeated question. An empty answer selects
    // Z, also when the console input has ended, so the loop cannot spin on it.
    for (;;) {
        options.procName = "Z80";
        options.procSet.Clear();
        options.processor.processor = Processor::Z80;
        run.console.Write("Select (I=I8080/5, H=HD64180, Z=Z80/NSC800): ");
        const BoundedText answer = NextAnswer(run);
        const char choice = answer.Empty() ? 'Z' : Upper(answer.At(1));
        if (choice == 'I') {
            options.procName = "I8080";
            options.procSet = "I8085";
            options.processor.processor = Processor::I8080;
            // Returns without the I/O width question, so for this processor the second pre-set
            // entry answers the start address. io16 keeps the false set above.
            return;
        }
        if (choice == 'H') {
            options.procSet = "HD64180";
            options.processor.processor = Processor::HD64180;
            break;
        }
        if (choice == 'Z') {
            options.procSet = "Z80";
            break;
        }
    }

    for (;;) {
        run.console.Write("I/O width (8 or 16 bits): ");
        bool ended = false;
        const BoundedText answer = NextAnswer(run, &ended);
        if (answer == "8" || answer == "16") {
            options.processor.io16 = answer == "16";
            // Extends the operand chosen above, for example to Z80,IO16BIT or HD64180,IO8BIT.
            options.procSet += ",IO";
            options.procSet += answer.View();
            options.procSet += "BIT";
            return;
        }
        // There is no default width, so an ended console would repeat this question forever. A
        // wrong pre-set entry does not set the flag and is simply asked again.
        if (ended) throw InputEnded("the I/O width (8 or 16) is needed, but standard input has ended");
    }
}

// The order of the questions is the order of the /C: entries. With /C:Z,8,16'100,N,Y they are the
// processor, the I/O width, the start address, the debugger mode and the area detection.
void SetUpRun(DisassemblyRun& run) {
    RunOptions& options = run.options;
    AskProcessor(run);

    run.console.Write("Start address (decimal or 16'hexadecimal, 0=return): ");
    options.startAddress = ReadNumber(run);

    run.console.Write("Disassemble as debugger in one pass ? (Y/N=return) ");
    options.debuggerMode = StartsWithYes(NextAnswer(run));
    if (options.debuggerMode) {
        run.console.WriteLine("Disassemble in one pass. No symbol list. No addresses.");
        // The debugger mode skips the next question, and with it the search for data areas.
        options.disassembleAll = true;
    } else {
        run.console.Write("Detect program and data areas ? (Y/N=return) ");
        // The flag is the reverse of the question: Y asks for area detection and so turns off
        // disassembling everything.
        options.disassembleAll = !StartsWithYes(NextAnswer(run));
        run.console.WriteLine(options.disassembleAll ? "Disassemble all." : "Program area must be in the beginning.");
    }

    run.console.WriteLine("Command line options:");
    run.console.WriteLine("  /C:71,N,N,0,Y - command line entries: 71, N, N, 0, Y");
    run.console.WriteLine("  name/L        - generate listing file name.LST (else name.ASM)");
    run.console.WriteLine("  name/O        - other output file name.ASM");
    WriteHeader(run);
}

// Closes what is open; false when closing the output failed.
bool CloseFiles(DisassemblyRun& run) {
    bool outputClosed = true;
    if (run.reader.IsOpen() && !run.reader.Close()) run.console.WriteLine("Error: I");
    if (run.output) {
        outputClosed = run.output->Close();
        // Dropping the writer makes a second call skip the output.
        run.output.reset();
        if (!outputClosed) run.console.WriteLine("Error: O");
    }
    return outputClosed;
}

}  // namespace

// Runs the command line, the dialogue, the passes and the closing in that order. The inner try
// lies within the lifetime of the run, so a fatal stop can still name the file and close what is
// open. The other failures leave that scope first, which destroys the run, and are then reported
// on the console with kExitRunFailure. A console failure inside the fatal handler also ends up
// there.
int RunDisassembler(const std::vector<std::string>& arguments, Console& console, FileSystem& files) {
    try {
        DisassemblyRun run(console, files);
        try {
            ParseCommandLine(run, arguments);
            SetUpRun(run);
            RunPasses(run);
            const bool closed = CloseFiles(run);
            console.Flush();
            return closed ? kExitOk : kExitFatal;
        } catch (const FatalStop& fatal) {
            console.WriteLine();
            console.WriteLine("FATAL: " + FatalMessage(fatal.Code(), run.fileName.View()));
            CloseFiles(run);
            console.Flush();
            return kExitFatal;
        }
    } catch (const IoError& error) {
        Report(console, std::string("Input/output error: ") + error.what());
    } catch (const InputEnded& error) {
        Report(console, std::string("Run ended: ") + error.what());
    } catch (const std::bad_alloc&) {
        Report(console, "Out of memory");
    }
    return kExitRunFailure;
}

}  // namespace vexa::disasm

/*
 * Carries one run from its arguments to its exit status, with the files, options and names held in
 * a single DisassemblyRun. Disassemble copies the parsed options, opens the files, asks the
 * questions and starts the passes. That order matters: opening compares the file names held in the
 * options, the banner needs the open output, and the header needs the answers. RunDisassembler
 * turns the errors thrown on the way into a message and a status.
 */
#include "disasm/disassembler.h"

#include <new>
#include <string>

#include "common/run_failure.h"
#include "disasm/command_line.h"
#include "disasm/dialogue.h"
#include "disasm/fatal_error.h"
#include "disasm/hex_digits.h"
#include "disasm/image_setup.h"
#include "disasm/pass_driver.h"
#include "disasm/run_context.h"
#include "disasm/run_steps.h"

namespace vexa::disasm {

namespace {

constexpr char kTab = '\t';
constexpr std::string_view kListingIndent = "\t\t\t";
constexpr std::string_view kBanner = "Z80 VEXA DISASSEMBLER   1.0   6-II-1994";

// The banner on the console and as the output's first line, before the first question.
void WriteBanner(DisassemblyRun& run) {
    run.console.WriteLine(kBanner);
    run.output->Write(run.options.indent.View());
    run.output->Write("; ");
    run.output->WriteLine(kBanner);
    run.output->WriteLine();
}

void WriteDirective(DisassemblyRun& run, std::string_view directive, std::string_view operand) {
    TextWriter& out = *run.output;
    out.Write(run.options.indent.View());
    out.Write(kTab);
    out.Write(directive);
    out.Write(kTab);
    out.WriteLine(operand);
}

void WriteHeader(DisassemblyRun& run) {
    const RunOptions& options = run.options;
    WriteDirective(run, ".TITLE", run.fileName.View());
    WriteDirective(run, ".PROC", options.procName.View());
    // Written apart from WriteDirective because a space, not a tab, stands before the operand, as
    // in ".PROCSET Z80,IO8BIT".
    if (!options.procSet.Empty()) {
        run.output->Write(options.indent.View());
        run.output->Write(kTab);
        run.output->Write(".PROCSET ");
        run.output->WriteLine(options.procSet.View());
    }
    WriteDirective(run, ".BASE", "10'10");
    run.output->WriteLine();
    std::string location = "16'";
    // Leading zeros are dropped: address 0 is written 16'0 and 0100h is written 16'100.
    location += Hex(options.startAddress, Digits::UpToFour).View();
    WriteDirective(run, ".LOC", location);
    run.output->WriteLine();
}

// Writes a report on the console; a console that fails here cannot be told.
void Report(Console& console, const std::string& text) {
    // Called from the handlers of RunDisassembler, where a second IoError would leave that
    // function instead of becoming a status.
    try {
        console.WriteLine();
        console.WriteLine(text);
        console.Flush();
    } catch (const IoError&) {
    }
}

void Disassemble(DisassemblyRun& run, const std::vector<std::string>& arguments) {
    CommandLine commandLine = ParseCommandLine(arguments);
    RunOptions& options = run.options;
    // The control, page and written control names must be in the options before OpenRunFiles,
    // which reads them there and not from the command line.
    options.controlFile = commandLine.controlFile;
    options.crossReferences = commandLine.crossReferences;
    options.pageFile = commandLine.pageFile;
    options.writeControl = commandLine.writeControl;
    OpenRunFiles(run, commandLine.codeFile.View(), commandLine.outputFile.View());
    options.listing = commandLine.listing;
    options.showEntries = commandLine.showEntries;
    options.deepAnalysis = commandLine.deepAnalysis;
    options.why = commandLine.why;
    options.undocumented = commandLine.undocumented;

    options.hexInput = commandLine.hexInput;
    // Must be set before SetUpRun, whose banner and header already begin with the indent. In a
    // listing it takes the place of the address and byte columns.
    options.indent = options.listing ? kListingIndent : std::string_view();
    run.entries = std::move(commandLine.entries);
    if (options.showEntries) ShowEntries(run.entries, run.console);
    SetUpRun(run);
    RunPasses(run);
    WriteControlOutput(run);
}

// The page goes beside the output: like the output, it must not replace a
// file that the run reads, nor the output itself.
void OpenPage(DisassemblyRun& run, std::string_view input) {
    const std::string& page = run.options.pageFile;
    // StopRun does not return, so each check below can rely on the ones before it having passed.
    // The page's name goes into the detail because run.fileName names the output at this point.
    const auto refuse = [&](std::string_view why) { StopRun(FatalCode::CannotCreatePage, page + ": " + std::string(why)); };
    if (run.files.SameFile(input, page)) refuse("it is the input");
    const std::string& control = run.options.controlFile;
    if (!control.empty() && run.files.SameFile(control, page)) refuse("it is the control file");
    // Compares where the two files would be created, since the output takes its place only when
    // the run ends well.
    if (run.files.ResolveForCreate(page) == run.files.ResolveForCreate(run.outputName)) refuse("it is the output");
    int failure = 0;
    auto file = run.files.Create(page, &failure);
    if (!file) refuse(FileFailureText(failure, FileAccess::Create));
    run.page = std::make_unique<TextWriter>(std::move(file));
}

}  // namespace

// run.fileName must name the file being dealt with before any step that can stop the run, because
// the fatal message is completed with it. That is why it changes along with the files below.
void OpenRunFiles(DisassemblyRun& run, std::string_view input, std::string_view output) {
    run.fileName = input;
    run.inputName = input;
    int failure = 0;
    auto code = run.files.OpenRead(input, &failure);
    if (!code) StopRun(FatalCode::CannotOpen, FileFailureText(failure, FileAccess::Read));
    run.reader.Open(std::move(code));

    run.fileName = output;
    run.creating = output;
    // The output replaces its file when the run ends well: it must not be a
    // file that the run reads, or that would be lost.
    if (run.files.SameFile(input, output)) StopRun(FatalCode::CannotCreate, "it is the input");
    const std::string& control = run.options.controlFile;
    if (!control.empty() && run.files.SameFile(control, output)) StopRun(FatalCode::CannotCreate, "it is the control file");
    // The control file to write: no input either, nor the output. Created
    // first, so that the output is the last file the run creates.
    const std::string& written = run.options.writeControl;
    if (!written.empty()) {
        run.fileName = written;
        run.creating = written;
        if (run.files.SameFile(input, written)) StopRun(FatalCode::CannotCreate, "it is the input");
        if (!control.empty() && run.files.SameFile(control, written)) {
            StopRun(FatalCode::CannotCreate, "it is the control file");
        }
        if (written == output || run.files.SameFile(output, written)) StopRun(FatalCode::CannotCreate, "it is the output");
        const std::string& page = run.options.pageFile;
        // OpenPage compares the page with the input, the control file and the output, but not with
        // this file, so the check is made here.
        if (!page.empty() && run.files.ResolveForCreate(page) == run.files.ResolveForCreate(written)) {
            StopRun(FatalCode::CannotCreate, "it is the page");
        }
        auto controlFile = run.files.Create(written, &failure);
        if (!controlFile) StopRun(FatalCode::CannotCreate, FileFailureText(failure, FileAccess::Create));
        run.controlOutput = std::make_unique<TextWriter>(std::move(controlFile));
        // Back to the output's name, so that a failure to create the output is not reported under
        // the control file's name.
        run.fileName = output;
        run.creating = output;
    }
    auto file = run.files.Create(output, &failure);
    if (!file) StopRun(FatalCode::CannotCreate, FileFailureText(failure, FileAccess::Create));
    run.output = std::make_unique<TextWriter>(std::move(file));
    run.outputName = output;
    // Comes after outputName is set, which OpenPage compares the page with.
    if (!run.options.pageFile.empty()) OpenPage(run, input);
}

// The banner comes before the questions and the header after them, since the header writes the
// processor and the start address that the answers set.
void SetUpRun(DisassemblyRun& run) {
    StartViews(run);
    WriteBanner(run);
    AskQuestions(run.console, run.entries, run.options);
    PrepareImage(run);
    WriteHeader(run);
}

// Goes on after a failure, so that one bad close does not leave the other files open. The result
// covers the written files; a failed close of the input is reported but does not change it.
// Resetting the pointers lets a second call skip the writers already closed.
bool CloseFiles(DisassemblyRun& run) {
    bool outputClosed = true;
    if (run.reader.IsOpen() && !run.reader.Close()) run.console.WriteLine("Error: I");
    if (run.controlOutput) {
        outputClosed = run.controlOutput->Close();
        run.controlOutput.reset();
        if (!outputClosed) run.console.WriteLine("Error: W");
    }
    if (run.output) {
        const bool closed = run.output->Close();
        run.output.reset();
        if (!closed) run.console.WriteLine("Error: O");
        outputClosed = outputClosed && closed;
    }
    if (run.page) {
        const bool pageClosed = run.page->Close();
        run.page.reset();
        if (!pageClosed) run.console.WriteLine("Error: O");
        outputClosed = outputClosed && pageClosed;
    }
    return outputClosed;
}


// Must come before CloseFiles, which resets these pointers and would leave nothing to discard.
void DiscardOutputs(DisassemblyRun& run) {
    if (run.output) run.output->Discard();
    if (run.page) run.page->Discard();
    if (run.controlOutput) run.controlOutput->Discard();
}

int RunDisassembler(const std::vector<std::string>& arguments, Console& console, FileSystem& files) {
    try {
        DisassemblyRun run(console, files);
        // The inner block catches FatalStop while `run` still exists, because the message needs
        // its file name and its files have to be discarded and closed. An IoError thrown in that
        // handler passes on to the outer ones.
        try {
            Disassemble(run, arguments);
            const bool closed = CloseFiles(run);
            console.Flush();
            // A run whose passes went well still fails when a written file cannot be closed.
            return closed ? kExitOk : kExitFatal;
        } catch (const FatalStop& fatal) {
            console.WriteLine();
            console.WriteLine("FATAL: " + FatalMessage(fatal, run.fileName.View()));
            DiscardOutputs(run);
            CloseFiles(run);
            console.Flush();
            return kExitFatal;
        }
    } catch (const IoError& error) {
        // By now `run` has been destroyed as the exception left its scope, so the report can use
        // nothing but the console.
        Report(console, std::string("Input/output error: ") + error.what());
    } catch (const InputEnded& error) {
        Report(console, std::string("Run ended: ") + error.what());
    } catch (const std::bad_alloc&) {
        Report(console, "Out of memory");
    }
    return kExitRunFailure;
}

}  // namespace vexa::disasm

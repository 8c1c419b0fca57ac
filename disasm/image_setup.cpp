// Reading the image into memory, the control file, and the plan.
#include "disasm/image_setup.h"

#include <algorithm>

#include "disasm/control_writer.h"
#include "disasm/fatal_error.h"
#include "disasm/hex_digits.h"
#include "disasm/intel_hex.h"

namespace vexa::disasm {

namespace {

constexpr std::uint32_t kTopOfMemory = 65536;

std::string ReadWhole(FileSystem& files, std::string_view name) {
    int failure = 0;
    auto input = files.OpenRead(name, &failure);
    if (!input) {
        StopRun(FatalCode::BadControlFile,
                "Cannot open " + std::string(name) + ": " + FileFailureText(failure, FileAccess::Read));
    }
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        const std::size_t got = input->Read(buffer, sizeof buffer);
        if (got == 0) break;
        text.append(buffer, got);
    }
    input->Close();
    return text;
}

// The code file's bytes from `start` on. An image that runs past 16'FFFF would
// have its addresses wrap to 0 and be disassembled as another program: it is
// refused. One that ends at 16'FFFF fits (64 KiB from 0 too).
LoadedImage LoadBytes(CodeReader& reader, std::uint16_t start, std::string_view name) {
    const std::size_t room = kTopOfMemory - start;
    // One byte more than fits shows an image that does not, without reading
    // on to the end of a file that may have none (a device).
    std::string bytes = reader.ReadFile(room + 1);
    if (bytes.size() > room) {
        const std::size_t size = std::max(reader.SizeHint(), bytes.size());
        const std::string held = reader.SizeHint() > room ? std::to_string(size) + " bytes"
                                                          : "more than " + std::to_string(room) + " bytes";
        StopRun(FatalCode::ImageTooLarge, std::string(name) + " runs past 16'FFFF: it holds " + held +
                                              ", and from its start address 16'" +
                                              std::string(Hex(start, Digits::UpToFour).View()) + " at most " +
                                              std::to_string(room) + " fit");
    }
    LoadedImage image;
    image.start = start;
    image.bytes.assign(bytes.begin(), bytes.end());
    return image;
}

LoadedImage LoadRecords(const std::string& text, std::string_view name) {
    const HexImage records = ReadIntelHex(text);
    if (records.error) {
        StopRun(FatalCode::BadHexFile,
                std::string(name) + " line " + std::to_string(records.error->line) + ": " + records.error->message);
    }
    LoadedImage image;
    if (records.segments.empty()) return image;
    image.start = records.segments.front().address;
    const LoadSegment& last = records.segments.back();
    const std::uint32_t end = last.address + static_cast<std::uint32_t>(last.bytes.size());
    image.bytes.assign(end - image.start, 0);
    image.loaded.assign(end - image.start, false);
    for (const LoadSegment& segment : records.segments) {
        for (std::size_t i = 0; i < segment.bytes.size(); ++i) {
            image.bytes[segment.address - image.start + i] = segment.bytes[i];
            image.loaded[segment.address - image.start + i] = true;
        }
    }
    return image;
}

std::string Joined(const std::vector<ControlError>& errors) {
    std::string text;
    for (const ControlError& error : errors) {
        if (!text.empty()) text += '\n';
        text += error.Text();
    }
    return text;
}

}  // namespace

void ShowNote(DisassemblyRun& run, const std::string& note) {
    run.console.WriteLine(note);
    run.notes.push_back(note);
}

bool PlansImage(const RunOptions& options) {
    const bool deepAnalysisCounts = options.deepAnalysis && !options.disassembleAll && !options.debuggerMode;
    const bool whyCounts = options.why && !options.disassembleAll && !options.debuggerMode;
    const bool writeCounts = !options.writeControl.empty() && !options.disassembleAll && !options.debuggerMode;
    return !options.controlFile.empty() || !options.entryPoints.empty() || deepAnalysisCounts || options.hexInput ||
           whyCounts || writeCounts;
}

void PrepareImage(DisassemblyRun& run) {
    RunOptions& options = run.options;
    if (options.deepAnalysis && (options.disassembleAll || options.debuggerMode)) {
        run.console.WriteLine("The deeper analysis works with area detection only: not used");
    }
    if (!options.writeControl.empty() && (options.disassembleAll || options.debuggerMode)) {
        ShowNote(run, "The control file " + options.writeControl + " is written with area detection only: not written");
    }
    const std::string name(FileSystem::Shown(run.inputName.View()));
    if (options.hexInput) {
        run.loadedImage = LoadRecords(run.reader.ReadFile(static_cast<std::size_t>(-1)), name);
        run.console.WriteLine("The HEX records give the load addresses: the start address 16'" +
                              std::string(Hex(options.startAddress, Digits::UpToFour).View()) +
                              " is not used for them");
    } else {
        run.loadedImage = LoadBytes(run.reader, options.startAddress, name);
    }
    if (!PlansImage(options)) {
        run.reader.UseImage(&run.loadedImage);
        return;
    }
    // Records that hold one stretch of bytes, with nothing else to plan: the
    // same bytes as a raw image loaded where the records say, and the same
    // analysis.
    const bool oneStretch =
        !run.loadedImage.bytes.empty() &&
        std::all_of(run.loadedImage.loaded.begin(), run.loadedImage.loaded.end(), [](bool loaded) { return loaded; });
    RunOptions alone = options;
    alone.hexInput = false;
    if (options.hexInput && oneStretch && !PlansImage(alone)) {
        options.startAddress = static_cast<std::uint16_t>(run.loadedImage.start);
        run.loadedImage.loaded.clear();
        run.reader.UseImage(&run.loadedImage);
        return;
    }
    ControlFile control;
    if (!options.controlFile.empty()) {
        const std::string text = ReadWhole(run.files, options.controlFile);
        control = ParseControlFile(text, options.controlFile);
        // The lines that cannot be read and the lines that do not fit the
        // image are shown together, so that one round fixes them all.
        std::vector<ControlError> errors = std::move(control.errors);
        const std::vector<ControlError> misfits =
            CheckControlFile(control.directives, LoadedSpans(run.loadedImage), options.controlFile);
        errors.insert(errors.end(), misfits.begin(), misfits.end());
        std::stable_sort(errors.begin(), errors.end(),
                         [](const ControlError& a, const ControlError& b) { return a.line < b.line; });
        if (!errors.empty()) StopRun(FatalCode::BadControlFile, Joined(errors));
    }
    const bool findAreas = !options.disassembleAll && !options.debuggerMode;
    if (!findAreas && !options.entryPoints.empty()) {
        StopRun(FatalCode::BadControlFile, "Entry points (--entry) work with area detection only");
    }
    if (!findAreas) {
        // A name of CODE still names its place; the flow is not followed.
        for (const Directive& directive : control.directives) {
            if (directive.kind != DirectiveKind::Code) continue;
            ShowNote(run, ControlError{options.controlFile, directive.line,
                                       "CODE works with area detection only: not followed"}
                              .Text());
        }
    }
    for (const std::uint16_t entry : options.entryPoints) {
        if (!run.loadedImage.Holds(entry)) {
            StopRun(FatalCode::BadControlFile,
                    "Entry point 16'" + std::string(Hex(entry, Digits::UpToFour).View()) + " lies outside the image");
        }
    }
    PlanRequest request;
    request.processor = options.processor;
    // The flow starts at the answer when it lies in the image, else at its first byte.
    request.startAddress = run.loadedImage.Holds(options.startAddress)
                               ? options.startAddress
                               : static_cast<std::uint16_t>(run.loadedImage.start);
    // The output is positioned at the first byte.
    options.startAddress = static_cast<std::uint16_t>(run.loadedImage.start);
    request.entries = options.entryPoints;
    request.directives = control.directives;
    request.findAreas = findAreas;
    request.deepAnalysis = options.deepAnalysis && request.findAreas;
    request.why = options.why;
    run.plan = PlanImage(run.loadedImage, request);
    run.directives = std::move(control.directives);
    run.reader.UseImage(&run.loadedImage);
    run.image = {static_cast<std::uint16_t>(run.loadedImage.start), run.loadedImage.End()};
    for (const UserName& named : run.plan->names) {
        run.symbols.NameAddress(named.address, named.name, !run.image.Holds(named.address));
    }
    for (const UserName& named : run.plan->portNames) run.symbols.NamePort(named.address, named.name);
}

void WriteControlOutput(DisassemblyRun& run) {
    if (!run.controlOutput) return;
    if (!run.plan || run.options.disassembleAll || run.options.debuggerMode) {
        run.controlOutput->Discard();
        run.controlOutput.reset();
        return;
    }
    // Its lines end as the output's do (CR LF from the classic command line).
    run.controlOutput->Write(WithLineEnds(ControlFileText(*run.plan, run.directives, FileSystem::Shown(run.inputName.View())),
                                          run.output->LineEnd()));
}

}  // namespace vexa::disasm

#include "disasm/run_views.h"

#include <algorithm>

#include "disasm/html_page.h"
#include "disasm/run_context.h"

namespace vexa::disasm {

namespace {

// The bounds of what the lines cover: the image of a debugger run, which
// has no first pass to find its end.
ImageBounds CoveredBounds(const DisassemblyRun& run) {
    if (!run.options.debuggerMode) return run.image;
    ImageBounds bounds{run.options.startAddress, run.options.startAddress};
    for (const LoggedLine& line : run.views->lines) {
        bounds.end = std::max<std::uint32_t>(bounds.end, std::uint32_t{line.address} + line.length);
    }
    return bounds;
}

std::string Page(const DisassemblyRun& run, std::string_view text) {
    PageSource source;
    source.title = run.inputName.View();
    source.text = text;
    source.lineEnd = run.output->LineEnd();
    source.listing = run.options.listing;
    source.lines = run.views->lines;
    if (!run.options.debuggerMode) source.uses = &run.views->uses;
    source.image = CoveredBounds(run);
    source.entries.push_back({run.options.startAddress, "the start address"});
    if (run.plan) {
        for (const std::uint16_t entry : run.plan->entryLabels) {
            if (entry != run.options.startAddress) source.entries.push_back({entry, {}});
        }
        for (const UserName& name : run.plan->names) source.names.push_back({name.address, name.name});
        for (const UserComment& comment : run.plan->comments) {
            // The run's own comments (line 0) are the reasons it gives.
            if (comment.line != 0) {
                source.comments.push_back({comment.address, comment.text});
                continue;
            }
            constexpr std::string_view kWhy = "why: ";
            const std::string_view reason = comment.text;
            source.reasons.push_back({comment.address, std::string(reason.starts_with(kWhy) ? reason.substr(kWhy.size()) : reason)});
        }
    }
    source.findings = run.analysisReport;
    return RenderPage(source);
}

}  // namespace

bool WantsViews(const DisassemblyRun& run) { return run.options.crossReferences || run.page != nullptr; }

void StartViews(DisassemblyRun& run) {
    if (!WantsViews(run)) return;
    run.views = std::make_unique<RunViews>();
    run.output->Hold();
}

void FinishViews(DisassemblyRun& run) {
    TextWriter& out = *run.output;
    const std::string text = out.TakeHeld();
    // The page's lines end as the output's do (CR LF from the classic command line).
    if (run.page) run.page->Write(WithLineEnds(Page(run, text), out.LineEnd()));
    if (run.options.crossReferences && !run.options.debuggerMode) {
        out.Write(WithCrossReferences(text, run.views->uses, out.LineEnd()));
    } else {
        out.Write(text);
    }
}

}  // namespace vexa::disasm

// The plan of an image before the passes: the user's data, the flows from
// every entry point, and the areas they make.
#include "disasm/analysis/image_plan.h"

#include <algorithm>
#include <optional>

#include "disasm/analysis/code_trace.h"
#include "disasm/analysis/deep_analysis.h"
#include "disasm/analysis/inline_data.h"
#include "disasm/decoder.h"
#include "disasm/number_text.h"
#include "disasm/vocabulary.h"

namespace vexa::disasm {

namespace {

// Every kind without a case here is shown as plain bytes. Program ranges don't arrive, since
// PlanImage sorts them apart before AreasOf asks for a form.
DataForm FormOf(DirectiveKind kind) {
    switch (kind) {
        case DirectiveKind::Text: return DataForm::Text;
        case DirectiveKind::Words: return DataForm::Words;
        case DirectiveKind::Pointers: return DataForm::Pointers;
        default: return DataForm::Bytes;
    }
}

// Turns the ending given in an INLINE line into the form InlineRoutines::Tell takes. The value
// goes along for UntilByte and Count; for UntilBit7 it has no meaning and is passed as 0.
InlineArguments InlineOf(const Directive& directive) {
    switch (directive.inlineEnd) {
        case InlineEnd::UntilByte: return {InlineKind::UntilByte, directive.inlineValue};
        case InlineEnd::UntilBit7: return {InlineKind::UntilBit7, 0};
        case InlineEnd::Count: break;
    }
    return {InlineKind::Count, directive.inlineValue};
}

// Low byte first: the bytes 34 12 give 0x1234. The address is 32 bits wide, so address + 1 does
// not wrap to 0 after 0xFFFF; the caller keeps both bytes in range.
std::uint16_t WordAt(const LoadedImage& image, std::uint32_t address) {
    return static_cast<std::uint16_t>(image.At(address) | (image.At(address + 1) << 8));
}

// The start address, the entries of the command line and of the file, and
// every address in a table of pointers; each with what led to it.
struct EntryPoints {
    // Both lists run in step: why[i] tells what led to addresses[i]. TraceFlows gets them as a
    // pair, so whoever appends to one must append to the other.
    std::vector<std::uint16_t> addresses;
    std::vector<Finding> why;

    // An address given twice keeps what led to it first (the start address
    // before a CODE line that names it too).
    void Add(std::uint16_t address, Finding finding) {
        if (std::find(addresses.begin(), addresses.end(), address) != addresses.end()) return;
        addresses.push_back(address);
        why.push_back(finding);
    }
};

// The order of the steps decides which finding wins when an address comes up twice, because Add
// keeps the first: the start address, then the entries of the request, then CODE lines, then words
// of pointer tables.
EntryPoints EntryPointsOf(const LoadedImage& image, const PlanRequest& request, const std::vector<AreaRange>& ranges) {
    EntryPoints entries;
    // The start address counts only when the image holds a byte there. The other entries are added
    // without this test.
    if (image.Holds(request.startAddress)) entries.Add(request.startAddress, {FoundBy::Start});
    for (const std::uint16_t entry : request.entries) entries.Add(entry, {FoundBy::Entry});
    for (const Directive& directive : request.directives) {
        if (directive.kind == DirectiveKind::Code) entries.Add(directive.address, {FoundBy::Entry});
    }
    for (const AreaRange& range : ranges) {
        if (range.kind != DirectiveKind::Pointers) continue;
        // A last odd byte is left out, as it has no partner to make a word. For a range from
        // 0x8000 up to 0x8005 the words at 0x8000 and 0x8002 are read and 0x8004 is skipped. The
        // index counts from 1, so the word at 0x8002 is entry (2 / 2) + 1 = 2.
        for (std::uint32_t a = range.first; a + 1 < range.end; a += 2) {
            entries.Add(WordAt(image, a), {FoundBy::Pointer, range.first, (a - range.first) / 2 + 1});
        }
    }
    return entries;
}

// Where the known code jumps or calls to where `copies` run: their bytes in
// the image, each with the transfer that leads there.
EntryPoints TransfersIntoCopies(const LoadedImage& image, ProcessorSetting processor, const CodeMap& map,
                                const std::vector<Relocation>& copies) {
    constexpr std::size_t kLongestInstruction = 4;
    EntryPoints entries;
    for (const std::uint32_t address : map.MarkedStarts()) {
        if (map.Use(address) != ByteUse::InstructionStart) continue;
        const Decoded decoded =
            Decode(image.From(address, kLongestInstruction), static_cast<std::uint16_t>(address), processor);
        for (int i = 0; i < decoded.referenceCount; ++i) {
            const Reference& reference = decoded.references[static_cast<std::size_t>(i)];
            // The kind is tested as a set of bits; references that are no jump or call say nothing
            // about where code runs.
            if ((reference.kind & KindTransfer) == 0) continue;
            for (const Relocation& copy : copies) {
                // The run range is half open: runEnd itself lies outside the copy.
                if (reference.value < copy.runFirst || reference.value >= copy.runEnd) continue;
                // The flow must be traced at the bytes in the image, so Located turns the run
                // address into theirs. The finding keeps the run address in its index field, which
                // WhyText prints. When several transfers lead to the same byte, Add keeps the one
                // met first.
                entries.Add(static_cast<std::uint16_t>(map.Located(reference.value)),
                            {FoundBy::Copied, address, static_cast<std::uint32_t>(reference.value)});
            }
        }
    }
    return entries;
}

// The comment that says how the program area at `address` was found.
std::string WhyText(std::optional<Finding> finding) {
    // Each text written here begins with "why: ". PlanImage cuts that off for plan.reasons by
    // looking for the first ": ", so a new text needs the same opening.
    if (!finding) return "why: the flow runs on here";
    const std::string at = VexaHex(finding->at);
    const std::string index = std::to_string(finding->index);
    switch (finding->by) {
        case FoundBy::Start: return "why: the start address";
        case FoundBy::Entry: return "why: an entry point";
        case FoundBy::Pointer: return "why: entry " + index + " of the table of pointers at " + at;
        case FoundBy::Vector: return "why: the vector at " + at;
        case FoundBy::JumpRow: return "why: row " + index + " of the jump table at " + at;
        case FoundBy::TableEntry: return "why: entry " + index + " of the table of code addresses at " + at;
        case FoundBy::LoadedAddress: return "why: the address loaded at " + at;
        case FoundBy::Transfer: return "why: the jump or call at " + at;
        case FoundBy::Copied:
            // For a copy the index holds the address where the bytes run, not a row or entry
            // number, so it is written in hex and not with the decimal text above.
            return "why: the jump or call at " + at + " to " + VexaHex(finding->index) +
                   ", where the program copies these bytes to run";
        case FoundBy::AfterInline: return "why: after the inline bytes of the call at " + at;
        case FoundBy::Gap: return "why: a gap after code, whose jumps and calls reach known code";
        case FoundBy::Program: return "why: a program area of the control file";
    }
    return {};
}

// One area per run of bytes of the same use: instructions, or data of one form.
std::vector<Area> AreasOf(const LoadedImage& image, const CodeMap& map, const std::vector<AreaRange>& ranges,
                          bool everythingIsCode) {
    std::vector<Area> areas;
    // The ranges are walked once, side by side with the addresses, and the iterator never goes
    // back. They must therefore be in address order, or a range that sorts earlier would be passed
    // over.
    auto range = ranges.begin();
    for (std::uint32_t a = image.start; a < image.End(); ++a) {
        while (range != ranges.end() && range->end <= a) ++range;
        const bool named = range != ranges.end() && range->first <= a;
        const ByteUse use = map.Use(a);
        const bool loaded = image.Holds(a);
        // A range the user or the deeper analysis named as data wins over what the map says, and
        // an address without a loaded byte is never program. With everythingIsCode the map is not
        // asked: each loaded byte outside the named ranges is program.
        const bool isProgram = loaded && !named &&
                               (everythingIsCode || use == ByteUse::InstructionStart || use == ByteUse::InstructionPart);
        const DataForm form = named ? FormOf(range->kind) : DataForm::Bytes;
        const TextEnd textEnd = named && !isProgram ? range->textEnd : TextEnd{};
        // The conditional makes a copy, even when the list is not empty, and the reference keeps
        // it alive for this round. Changing the area itself has to go through areas.back(), as
        // below.
        const Area& last = areas.empty() ? Area{} : areas.back();
        // Program bytes join whatever their form, while data must also agree in form and text
        // ending. Unnamed data has the form Bytes, so it can join a neighbouring range of plain
        // bytes into one area.
        if (!areas.empty() && last.loaded == loaded && last.isProgram == isProgram &&
            (isProgram || (last.form == form && last.textEnd == textEnd))) {
            areas.back().end = a + 1;
        } else {
            areas.push_back({a, a + 1, isProgram, isProgram ? DataForm::Bytes : form, textEnd, loaded});
        }
    }
    return areas;
}

}  // namespace

// Spans are half open and split at each unloaded address: with bytes at 0x8000, 0x8001 and 0x8004
// the result is {0x8000, 0x8002} and {0x8004, 0x8005}.
std::vector<ImageSpan> LoadedSpans(const LoadedImage& image) {
    std::vector<ImageSpan> spans;
    for (std::uint32_t a = image.start; a < image.End(); ++a) {
        if (!image.Holds(a)) continue;
        if (!spans.empty() && spans.back().end == a) {
            spans.back().end = a + 1;
        } else {
            spans.push_back({a, a + 1});
        }
    }
    return spans;
}

// The order matters: the user's data is marked first, then the program areas, then flows are
// traced, then copies and the deeper analysis build on that map. Areas are cut only once the map
// is final, and labels, reasons and comments are read from the result.
ImagePlan PlanImage(const LoadedImage& image, const PlanRequest& request) {
    ImagePlan plan;
    const std::vector<ImageSpan> spans = LoadedSpans(image);
    std::vector<AreaRange> dataRanges;
    std::vector<AreaRange> programRanges;
    for (const AreaRange& range : AreaRanges(request.directives, spans)) {
        (range.kind == DirectiveKind::Program ? programRanges : dataRanges).push_back(range);
    }
    CodeMap map(image);
    for (const AreaRange& range : dataRanges) map.MarkData(range.first, range.end);
    // Without findAreas nothing is traced: AreasOf is then told that everything outside the data
    // ranges is code, and no reasons are given.
    if (request.findAreas) {
        EntryPoints entries = EntryPointsOf(image, request, dataRanges);
        // The user's program areas are code as they stand; an entry point in
        // one keeps what led to it, and their jumps and calls are followed.
        std::vector<std::pair<std::uint16_t, Finding>> targets;
        for (const AreaRange& range : programRanges) {
            MarkProgramRange(image, request.processor, range.first, range.end, map, targets);
        }
        // These notes go in before the FoundBy::Program ones below, so an entry point on the first
        // byte of a program area is noted as an entry first.
        for (std::size_t i = 0; i < entries.addresses.size(); ++i) {
            if (map.Use(entries.addresses[i]) == ByteUse::InstructionStart) map.NoteFinding(entries.addresses[i], entries.why[i]);
        }
        for (const AreaRange& range : programRanges) map.NoteFinding(range.first, {FoundBy::Program, range.first});
        // Counted before the targets of the program areas are appended, so the report names the
        // entry points alone. The targets bypass Add and may repeat an address already listed.
        const std::size_t entryCount = entries.addresses.size();
        for (const auto& [target, finding] : targets) {
            entries.addresses.push_back(target);
            entries.why.push_back(finding);
        }
        // The deeper analysis reads what routines do with the bytes after
        // their calls; the user's INLINE lines say it for some.
        std::optional<InlineRoutines> routines;
        for (const Directive& directive : request.directives) {
            if (directive.kind != DirectiveKind::Inline) continue;
            // Built at the first INLINE line and shared by all later ones. With neither INLINE
            // lines nor deep analysis it stays empty, and the tracing gets a null pointer.
            if (!routines) routines.emplace(image, request.processor, request.deepAnalysis);
            routines->Tell(directive.address, InlineOf(directive));
        }
        if (request.deepAnalysis && !routines) routines.emplace(image, request.processor);
        InlineRoutines* inlineRoutines = routines ? &*routines : nullptr;
        const int instructions = TraceFlows(image, request.processor, entries.addresses, map, inlineRoutines, entries.why);
        plan.report += "\nFollow the flow from " + std::to_string(entryCount) + " entry point" +
                       (entryCount == 1 ? "" : "s") + ": " + std::to_string(instructions) + " instructions\n";
        if (request.deepAnalysis) {
            // Code that the program copies elsewhere and runs there: the
            // transfers to where it runs are followed to its bytes.
            for (std::vector<Relocation> copies; !(copies = FindBlockCopies(image, request.processor, map)).empty();) {
                if (inlineRoutines != nullptr) {
                    // Hands over all relocations the map knows by now, not just those of this
                    // round.
                    inlineRoutines->Relocate({map.Relocations().begin(), map.Relocations().end()});
                }
                const EntryPoints into = TransfersIntoCopies(image, request.processor, map, copies);
                TraceFlows(image, request.processor, into.addresses, map, inlineRoutines, into.why);
            }
            const DeepFindings findings = FindMoreCode(image, request.processor, map, inlineRoutines);
            plan.report += FindingsText(findings) + "\n";
            // The tables it found are written as the user's tables of pointers are.
            for (const PointerTable& table : findings.tables) {
                dataRanges.push_back({DirectiveKind::Pointers, 0, table.first, table.end});
            }
            // The tables were appended behind the user's ranges, and AreasOf needs one list in
            // address order.
            std::sort(dataRanges.begin(), dataRanges.end(),
                      [](const AreaRange& a, const AreaRange& b) { return a.first < b.first; });
        }
    }
    plan.areas = AreasOf(image, map, dataRanges, !request.findAreas);
    for (const auto& [address, finding] : map.Findings()) {
        const bool entered = finding.by == FoundBy::Entry || finding.by == FoundBy::Vector;
        // A finding alone is not enough for a label: the address must also have ended up as the
        // start of an instruction, not as data or the middle of another one.
        if (entered && map.Use(address) == ByteUse::InstructionStart) {
            plan.entryLabels.push_back(static_cast<std::uint16_t>(address));
        }
    }
    std::sort(plan.entryLabels.begin(), plan.entryLabels.end());
    for (const Directive& directive : request.directives) {
        // A CODE line names its address only when it carries a text; without one it serves as an
        // entry point alone.
        if ((directive.kind == DirectiveKind::Name || directive.kind == DirectiveKind::Code) && !directive.text.empty()) {
            plan.names.push_back({directive.address, directive.text});
        }
        if (directive.kind == DirectiveKind::Port) plan.portNames.push_back({directive.address, directive.text});
        if (directive.kind == DirectiveKind::Comment) plan.comments.push_back({directive.address, directive.text, directive.line});
        if (directive.kind == DirectiveKind::Number) plan.numbers.push_back({directive.address, directive.line});
    }
    if (request.findAreas) {
        for (const Area& area : plan.areas) {
            if (!area.isProgram) continue;
            const std::string why = WhyText(map.FindingAt(area.start));
            // In "why: the start address" the first ": " is found at 3, so the text from 5 on
            // remains: "the start address".
            plan.reasons.push_back({static_cast<std::uint16_t>(area.start), why.substr(why.find(": ") + 2)});
        }
    }
    if (request.why && request.findAreas) {
        std::vector<std::uint32_t> starts;
        for (const Area& area : plan.areas) {
            if (!area.isProgram) continue;
            starts.push_back(area.start);
            plan.comments.push_back({static_cast<std::uint16_t>(area.start), WhyText(map.FindingAt(area.start))});
        }
        // A gap taken as code joins the code before it: it is named where it begins.
        std::vector<std::uint32_t> gaps;
        for (const auto& [address, finding] : map.Findings()) {
            // A gap that begins an area already got its comment in the loop above. The binary
            // search may be used because the areas, and so the starts, come in ascending order.
            if (finding.by == FoundBy::Gap && !std::binary_search(starts.begin(), starts.end(), address)) gaps.push_back(address);
        }
        std::sort(gaps.begin(), gaps.end());
        for (const std::uint32_t gap : gaps) plan.comments.push_back({static_cast<std::uint16_t>(gap), WhyText(map.FindingAt(gap))});
    }
    const auto byAddress = [](const UserName& a, const UserName& b) { return a.address < b.address; };
    std::sort(plan.names.begin(), plan.names.end(), byAddress);
    std::sort(plan.portNames.begin(), plan.portNames.end(), byAddress);
    std::sort(plan.numbers.begin(), plan.numbers.end(),
              [](const UserNumber& a, const UserNumber& b) { return a.address < b.address; });
    // Stable, so that comments on the same address keep the order they were added in: the user's
    // own first, then the "why" texts.
    std::stable_sort(plan.comments.begin(), plan.comments.end(),
                     [](const UserComment& a, const UserComment& b) { return a.address < b.address; });
    return plan;
}

}  // namespace vexa::disasm

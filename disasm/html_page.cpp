/*
 * Builds one HTML page, with its style inside, from the finished text of a disassembly and the log
 * of its lines. Render first collects the labels, the line addresses and the places that links
 * will lead to, then appends the header, the map, the notes and the listing to a single string.
 * The map must come before the listing, because it adds link targets for which the listing writes
 * the ids. Text lines and logged lines are paired by their offset, which needs both in the same
 * order.
 */
#include "disasm/html_page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "disasm/hex_digits.h"

namespace vexa::disasm {

namespace {

// The map doubles the bytes per row, starting from kLeastRowBytes, until it needs no more rows
// than this.
constexpr std::uint32_t kMostRows = 64;
constexpr std::uint32_t kLeastRowBytes = 16;
// The listing's columns: code bytes before the first tab stop, and in all.
constexpr int kBytesBeforeStop = 4;
constexpr int kBytesInColumn = 8;
constexpr std::string_view kListingIndent = "\t\t\t";

struct UseLook {
    std::string_view name;
    std::string_view colour;
};
// Indexed by the value of ByteUse, so the entries must stand in the order of that enumeration.
constexpr std::array<UseLook, static_cast<std::size_t>(ByteUse::Count)> kUseLooks = {{
    {"outside the image", "#e4e4e4"},
    {"gap", "#fbfbfb"},
    {"instructions", "#3b78d8"},
    {"data", "#e69138"},
    {"text", "#6aa84f"},
    {"fill", "#b48ad6"},
}};

// The listing's columns are made with tabs, so tab-size must stay 8. A mark on the map (.p) is a
// box without size whose top border shows as a triangle, and the margin of -5px centres it on its
// address. Class c takes the left border off a piece that continues from the row above.
constexpr std::string_view kStyle = R"(
body{margin:0 auto;padding:0 1em;max-width:72em;font:15px/1.4 sans-serif;color:#222;background:#fff}
h1{font-size:1.4em;margin:.6em 0 .2em}h2{font-size:1.1em;margin:1em 0 .3em}
a{color:#1a4fa0;text-decoration:none}a:hover{text-decoration:underline}
.legend span{display:inline-block;margin-right:1em;white-space:nowrap}
.legend i{display:inline-block;width:.9em;height:.9em;margin-right:.3em;vertical-align:-.1em;border:1px solid #999}
.row{display:flex;align-items:stretch;height:14px;margin:1px 0}
.row>span{flex:0 0 4.5em;font:11px monospace;color:#666}
.bar{position:relative;display:flex;flex:1 1 auto;overflow:hidden;border:1px solid #bbb}
.bar>a,.bar>span{display:block;height:100%;min-width:1px;box-sizing:border-box}
.bar>.c{border-left:0}.bar>.m:not(.c){border-left:1px solid rgba(0,0,0,.25)}
.bar>.p{position:absolute;top:0;width:0;height:0;min-width:0;border:5px solid transparent;border-top:7px solid #c00;margin-left:-5px}
.bar>.p.n{border-top-color:#222}
ul.notes{padding-left:1.2em;columns:2 24em}ul.notes li{break-inside:avoid}
pre{font:13px/1.35 monospace;tab-size:8;-moz-tab-size:8;overflow-x:auto;background:#fafafa;border:1px solid #ddd;padding:.5em}
pre .x{color:#777}pre .k{color:#2a7a2a}
pre :target{background:#ffef9a}
@media (max-width:40em){body{font-size:14px;padding:0 .4em}pre{font-size:12px}.row>span{flex-basis:3.4em}}
@media print{body{max-width:none}pre{white-space:pre-wrap;overflow:visible;border:0}.bar *{-webkit-print-color-adjust:exact;print-color-adjust:exact}a{color:inherit}}
)";

// The mask keeps four digits: 10000h would read 0000.
std::string HexAddress(std::uint32_t address) { return std::string(Hex(address & 0xFFFF, Digits::Four).View()); }
std::string VexaAddress(std::uint32_t address) { return "16'" + HexAddress(address); }
// The "a-" keeps these ids apart from those of labels, since a name as Operands reads it holds no
// hyphen.
std::string AddressId(std::uint32_t address) { return "a-" + HexAddress(address); }

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsNameCharacter(char ch) { return IsLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_' || ch == '?'; }

std::uint32_t RoundDown(std::uint32_t value, std::uint32_t step) { return value / step * step; }
// A value already on a step stays: 16 gives 16 and 17 gives 32 for steps of 16.
std::uint32_t RoundUp(std::uint32_t value, std::uint32_t step) { return (value + step - 1) / step * step; }

std::string_view Look(ByteUse use) { return kUseLooks[static_cast<std::size_t>(use)].name; }

// The lines of the text with where each begins.
struct TextLine {
    std::size_t offset;
    std::string_view text;
};

// A last line without a line end is kept, and a text that ends with one gives no empty line after
// it. `lineEnd` must not be empty, or `start` would not move on. The lines are views, so the text
// must outlive them.
std::vector<TextLine> SplitLines(std::string_view text, std::string_view lineEnd) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(lineEnd, start);
        if (end == std::string_view::npos) {
            lines.push_back({start, text.substr(start)});
            break;
        }
        lines.push_back({start, text.substr(start, end - start)});
        start = end + lineEnd.size();
    }
    return lines;
}

// The listing's columns in front of an instruction or data line.
std::size_t ListingPrefixLength(const LoggedLine& line) {
    // Counts characters, not columns: four address digits, a tab, two digits for each byte shown,
    // then the tabs that lead to column 24. Three bytes make 4 + 1 + 6 + 1 + 1 = 13, and eight
    // bytes make 21 with no tab after them. Line writes the same columns and must change together
    // with this.
    const int shown = std::min<int>(line.length, 16);
    return 4 + 1 + 2 * static_cast<std::size_t>(shown) + (line.length < kBytesBeforeStop ? 1 : 0) +
           (line.length < kBytesInColumn ? 1 : 0);
}

// The line without the listing's columns or its indent: what follows them.
std::string_view Statement(std::string_view line, const LoggedLine* logged, bool listing) {
    if (!listing) return line;
    // The min keeps substr from throwing when the line is shorter than its columns.
    if (logged != nullptr) return line.substr(std::min(line.size(), ListingPrefixLength(*logged)));
    return line.starts_with(kListingIndent) ? line.substr(kListingIndent.size()) : line;
}

// Serves for one page: Render moves the finished string out. The source is held by reference and
// must outlive the writer.
class PageWriter {
public:
    explicit PageWriter(const PageSource& source) : source_(source), lines_(SplitLines(source.text, source.lineEnd)) {}

    std::string Render();

private:
    void CollectTargets();
    void Header();
    void Map();
    void Notes();
    void Listing();
    void Line(const TextLine& line, const LoggedLine* logged);
    void Operands(std::string_view text);
    void Uses(const LabelUses& uses);
    // The address of the line whose bytes hold the address, if any.
    std::optional<std::uint32_t> LineHolding(std::uint32_t address) const;
    // A link to the place when a line of the page stands there, else the text.
    void PlaceLink(std::uint32_t address, std::string_view text);
    void Put(std::string_view text) { page_ += text; }
    void PutEscaped(std::string_view text) { page_ += Escaped(text); }

    const PageSource& source_;
    std::vector<TextLine> lines_;
    // The labels that the page itself defines; Operands links to these and to no others.
    std::unordered_set<std::string> labels_;
    // The addresses at which a logged line begins. An address inside an instruction is not among
    // them.
    std::unordered_set<std::uint32_t> addresses_;
    // The addresses whose lines a link leads to.
    std::unordered_set<std::uint32_t> targeted_;
    // Filled while the map is written and read by Line, on top of targeted_.
    std::unordered_set<std::uint32_t> mapTargets_;
    // The instruction and data lines in ascending order of address.
    std::vector<const LoggedLine*> byAddress_;
    std::string page_;
};

void PageWriter::CollectTargets() {
    std::size_t next = 0;
    for (const TextLine& line : lines_) {
        const LoggedLine* logged = nullptr;
        // The log moves on only when its next line begins at this text line. A logged offset that
        // matches no text line would therefore leave the rest of the log unpaired.
        if (next < source_.lines.size() && source_.lines[next].offset == line.offset) logged = &source_.lines[next++];
        if (logged != nullptr) addresses_.insert(logged->address);
        const std::string_view label = DefinedLabel(Statement(line.text, logged, source_.listing));
        if (!label.empty()) labels_.insert(std::string(label));
    }
    for (const LoggedLine& line : source_.lines) byAddress_.push_back(&line);
    // Only the lines that a link leads to carry an id: the page of a whole
    // address space stays small.
    if (source_.uses != nullptr) {
        // Addresses at which no line begins may get in as well; Line asks just for the addresses
        // of logged lines.
        for (const auto& [label, uses] : source_.uses->All()) {
            for (const auto& addresses : uses.from) targeted_.insert(addresses.begin(), addresses.end());
        }
    }
    for (const auto* marks : {&source_.entries, &source_.names}) {
        for (const MapMark& mark : *marks) targeted_.insert(mark.address);
    }
    for (const auto* notes : {&source_.comments, &source_.reasons}) {
        for (const PlaceNote& note : *notes) targeted_.insert(note.address);
    }
    // Stable, so lines at the same address keep the order of the listing. LineHolding depends on
    // this sorting for its binary search.
    std::stable_sort(byAddress_.begin(), byAddress_.end(),
                     [](const LoggedLine* a, const LoggedLine* b) { return a->address < b->address; });
}

// Finds the first line beyond the address and tests the one before it. A line at 0100h with 3
// bytes holds 0102h but not 0103h.
std::optional<std::uint32_t> PageWriter::LineHolding(std::uint32_t address) const {
    // The lines come up through the image; an image of records may go back.
    const auto after = std::upper_bound(byAddress_.begin(), byAddress_.end(), address,
                                        [](std::uint32_t a, const LoggedLine* line) { return a < line->address; });
    if (after == byAddress_.begin()) return std::nullopt;
    const LoggedLine& line = **std::prev(after);
    // A line without bytes counts as one byte long, so that it still holds its own address.
    if (address >= std::uint32_t{line.address} + std::max<std::uint32_t>(line.length, 1)) return std::nullopt;
    return line.address;
}

void PageWriter::PlaceLink(std::uint32_t address, std::string_view text) {
    if (!addresses_.contains(address)) {
        PutEscaped(text);
        return;
    }
    Put("<a href=\"#" + AddressId(address) + "\">");
    PutEscaped(text);
    Put("</a>");
}

void PageWriter::Header() {
    Put("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    Put("<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>");
    PutEscaped(source_.title);
    Put("</title>\n<style>");
    Put(kStyle);
    Put("</style>\n</head>\n<body>\n<header><h1>");
    PutEscaped(source_.title);
    Put("</h1>\n<p>");
    const ImageBounds image = source_.image;
    // An image whose end does not lie beyond its start counts as 0 bytes; the subtraction would
    // wrap otherwise. The range is then left out, as there is no last byte to name.
    const std::uint32_t bytes = image.end > image.start ? image.end - image.start : 0;
    if (bytes > 0) {
        Put(VexaAddress(image.start) + " to " + VexaAddress(image.end - 1) + ": ");
    }
    Put(std::to_string(bytes) + " bytes, " + std::to_string(source_.lines.size()) + " lines, " +
        std::to_string(labels_.size()) + " labels. ");
    Put("<a href=\"#map\">Map</a> · <a href=\"#notes\">Notes</a> · <a href=\"#code\">Disassembly</a></p>\n</header>\n");
}

void PageWriter::Map() {
    const MapLayout layout = LayOutMap(source_);
    Put("<section id=\"map\">\n<h2>Map</h2>\n<p class=\"legend\">");
    for (const UseLook& look : kUseLooks) {
        Put("<span><i style=\"background:");
        Put(look.colour);
        Put("\"></i>");
        Put(look.name);
        Put("</span>");
    }
    Put("<span><i style=\"background:#c00\"></i>entry point</span><span><i style=\"background:#222\"></i>name</span></p>\n");
    // Runs on from row to row and is not reset, because the areas are sorted and an area may cover
    // several rows.
    std::size_t area = 0;
    for (std::uint32_t row = layout.first; row < layout.end; row += layout.rowBytes) {
        const std::uint32_t rowEnd = row + layout.rowBytes;
        Put("<div class=\"row\"><span>" + HexAddress(row) + "</span><div class=\"bar\">");
        while (area < layout.areas.size() && layout.areas[area].start < rowEnd) {
            const MapArea& piece = layout.areas[area];
            // Cuts the area to this row. With 16 bytes a row, an area from 000Ah up to 0014h is
            // drawn as 6 bytes (37.5%) in the first row and 4 bytes (25%) in the second, where it
            // gets class c.
            const std::uint32_t from = std::max(piece.start, row);
            const std::uint32_t to = std::min(piece.end, rowEnd);
            const bool first = from == piece.start;
            // A click goes to the line that holds the first byte of the piece.
            const std::optional<std::uint32_t> target = LineHolding(from);
            // Bytes outside the image and gaps have no line to go to, so they become a span. The
            // tag is kept in a variable for the closing tag to match.
            const bool linked = piece.use != ByteUse::Outside && piece.use != ByteUse::Gap && target.has_value();
            const std::string tag = linked ? "a" : "span";
            Put("<" + tag + " class=\"m u" + std::to_string(static_cast<int>(piece.use)) + (first ? "" : " c") +
                "\" data-area=\"" + std::to_string(area) + "\"");
            if (linked) Put(" href=\"#" + AddressId(*target) + "\"");
            // Tells Line to give this line an id, even when no label use, mark or note leads to
            // it.
            if (linked) mapTargets_.insert(*target);
            const std::uint32_t length = piece.end - piece.start;
            // The title describes the whole area, not the part in this row. Ends are exclusive,
            // hence the - 1.
            Put(" title=\"" + VexaAddress(piece.start) + "-" + VexaAddress(piece.end - 1) + " " + std::string(Look(piece.use)) +
                " (" + std::to_string(length) + (length == 1 ? " byte)\"" : " bytes)\""));
            char width[32];
            std::snprintf(width, sizeof width, "%.3f", 100.0 * (to - from) / layout.rowBytes);
            Put(" style=\"width:" + std::string(width) + "%;background:" +
                std::string(kUseLooks[static_cast<std::size_t>(piece.use)].colour) + "\"></" + tag + ">");
            // Leaves the index where it is, so that the next row goes on with the same area.
            if (piece.end > rowEnd) break;
            ++area;
        }
        // Runs after the row's areas are written, so the marks are painted over them, and the
        // names over the entry points. Each row goes through the full list, so the marks need no
        // order.
        const auto marks = [&](const std::vector<MapMark>& list, std::string_view kind, std::string_view look) {
            for (const MapMark& mark : list) {
                if (mark.address < row || mark.address >= rowEnd) continue;
                char left[32];
                // In a row of 16 bytes that begins at 0100h, a mark at 0108h stands at 50%.
                std::snprintf(left, sizeof left, "%.3f", 100.0 * (mark.address - row) / layout.rowBytes);
                const bool linked = addresses_.contains(mark.address);
                Put(linked ? "<a" : "<span");
                Put(" class=\"p" + std::string(look) + "\"");
                if (linked) Put(" href=\"#" + AddressId(mark.address) + "\"");
                Put(" style=\"left:" + std::string(left) + "%\" title=\"");
                PutEscaped(std::string(kind) + " " + VexaAddress(mark.address) + (mark.text.empty() ? "" : ": " + mark.text));
                Put(linked ? "\"></a>" : "\"></span>");
            }
        };
        marks(source_.entries, "entry point", "");
        marks(source_.names, "name", " n");
        Put("</div></div>\n");
    }
    Put("</section>\n");
}

void PageWriter::Notes() {
    // Written even when there are no notes, since the header links to it.
    Put("<section id=\"notes\">\n");
    // Generic, because the names are of another type than the comments and reasons; it needs just
    // an address and a text. An empty list gets no heading.
    const auto list = [&](std::string_view heading, const auto& notes) {
        if (notes.empty()) return;
        Put("<h2>");
        Put(heading);
        Put("</h2>\n<ul class=\"notes\">\n");
        for (const auto& note : notes) {
            Put("<li>");
            PlaceLink(note.address, VexaAddress(note.address));
            Put(" ");
            PutEscaped(note.text);
            Put("</li>\n");
        }
        Put("</ul>\n");
    };
    list("Names", source_.names);
    list("Comments", source_.comments);
    if (!source_.findings.empty()) {
        Put("<h2>What the analysis found</h2>\n<pre>");
        PutEscaped(source_.findings);
        Put("</pre>\n");
    }
    list("Why each program area is code", source_.reasons);
    Put("</section>\n");
}

void PageWriter::Uses(const LabelUses& uses) {
    // The tab and semicolon make the uses read as a comment at the end of the label's line.
    // Semicolons then part the kinds and commas the addresses. The caller checks that there is at
    // least one use, or a bare semicolon would be left.
    Put("<span class=\"x\">\t;");
    bool firstKind = true;
    for (std::size_t kind = 0; kind < uses.from.size(); ++kind) {
        if (uses.from[kind].empty()) continue;
        if (!firstKind) Put(";");
        firstKind = false;
        Put(" ");
        // The position in `from` is the value of UseKind, so the two must keep the same order.
        Put(UsePhrase(static_cast<UseKind>(kind)));
        bool first = true;
        for (const std::uint16_t address : uses.from[kind]) {
            Put(first ? " " : ", ");
            first = false;
            PlaceLink(address, VexaAddress(address));
        }
    }
    Put("</span>");
}

// Names that a line of the page defines become links; quoted text, numbers
// and the comment stay as they are.
void PageWriter::Operands(std::string_view text) {
    // Keeps a semicolon or a name inside quotes from being taken for a comment or a label. A
    // doubled quote switches it twice and so leaves it unchanged.
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (!quoted && ch == ';') {
            Put("<span class=\"k\">");
            PutEscaped(text.substr(i));
            Put("</span>");
            return;
        }
        if (ch == '"') quoted = !quoted;
        // A name must not begin in the middle of something else: in 16'FF the apostrophe rules out
        // FF, and in 0A the digit rules out A. The test for i == 0 comes first, as there is no
        // character before it to look at.
        const bool startsName = !quoted && IsLetter(ch) && (i == 0 || (!IsNameCharacter(text[i - 1]) && text[i - 1] != '\''));
        if (!startsName) {
            PutEscaped(text.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsNameCharacter(text[end])) ++end;
        const std::string name(text.substr(i, end - i));
        // Mnemonics and registers come through here too and stay plain text as long as no label
        // has their name.
        if (labels_.contains(name)) {
            Put("<a href=\"#");
            PutEscaped(name);
            Put("\">");
            PutEscaped(name);
            Put("</a>");
        } else {
            PutEscaped(name);
        }
        i = end;
    }
}

void PageWriter::Line(const TextLine& line, const LoggedLine* logged) {
    const std::string_view statement = Statement(line.text, logged, source_.listing);
    const std::string_view label = DefinedLabel(statement);
    // Stays empty for a line that defines no label and that no collected target names; then no
    // span is written, which keeps large pages small.
    std::string id;
    if (!label.empty()) {
        id = std::string(label);
    } else if (logged != nullptr && (targeted_.contains(logged->address) || mapTargets_.contains(logged->address))) {
        id = AddressId(logged->address);
    }
    if (!id.empty()) {
        Put("<span id=\"");
        PutEscaped(id);
        Put("\">");
    }
    if (logged != nullptr) {
        // The columns are written anew from the log, so the page shows addresses and bytes even
        // when the source text is not a listing.
        Put(HexAddress(logged->address) + "\t");
        // Stops after 16 bytes, the limit that ListingPrefixLength counts with.
        for (int i = 0; i < std::min<int>(logged->length, 16); ++i) Put(Hex(logged->bytes[static_cast<std::size_t>(i)], Digits::Two).View());
        if (logged->length < kBytesBeforeStop) Put("\t");
        if (logged->length < kBytesInColumn) Put("\t");
    } else if (!statement.empty()) {
        // Brings lines without bytes, such as directives, level with the statements beside them.
        // An empty line gets no tabs.
        Put(kListingIndent);
    }
    if (!label.empty()) {
        // The pointer difference is valid only because the label is a view into `statement`; a
        // copy of the name would not do here.
        const std::size_t start = static_cast<std::size_t>(label.data() - statement.data());
        // The label and what stands before it bypass Operands, so a definition does not become a
        // link to itself.
        PutEscaped(statement.substr(0, start + label.size()));
        Operands(statement.substr(start + label.size()));
    } else {
        Operands(statement);
    }
    if (!label.empty() && source_.uses != nullptr) {
        if (const LabelUses* uses = source_.uses->Of(label); uses != nullptr && uses->Count() > 0) Uses(*uses);
    }
    if (!id.empty()) Put("</span>");
    Put("\n");
}

void PageWriter::Listing() {
    Put("<section id=\"code\">\n<h2>Disassembly</h2>\n<pre>");
    std::size_t next = 0;
    for (const TextLine& line : lines_) {
        const LoggedLine* logged = nullptr;
        // The same pairing as in CollectTargets; the two must agree, or lines would get other
        // addresses here than those collected for links.
        if (next < source_.lines.size() && source_.lines[next].offset == line.offset) logged = &source_.lines[next++];
        Line(line, logged);
    }
    Put("</pre>\n</section>\n");
}

std::string PageWriter::Render() {
    // A first guess to spare some copying; the string still grows when the markup needs more.
    page_.reserve(source_.text.size() * 2);
    CollectTargets();
    Header();
    Map();
    Notes();
    Listing();
    Put("</body>\n</html>\n");
    // A member is not moved by a plain return, so without std::move the whole page would be
    // copied.
    return std::move(page_);
}

}  // namespace

std::string Escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        // Works on single characters, so the & of an entity just added is not escaped again. The
        // double quote is covered because texts also go into attributes; these must be in double
        // quotes, as the apostrophe is left alone.
        switch (ch) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += ch;
        }
    }
    return escaped;
}

MapLayout LayOutMap(const PageSource& source) {
    MapLayout layout;
    layout.rowBytes = kLeastRowBytes;
    const std::uint32_t start = source.image.start;
    // An empty image still gets one byte, and with it one row.
    const std::uint32_t end = std::max<std::uint32_t>(source.image.end, start + 1);
    // Both ends are rounded again at each size, since a wider row can take in more on either side.
    // A full image of 65536 bytes goes from 16 up to 1024 bytes a row, which makes 64 rows.
    while ((RoundUp(end, layout.rowBytes) - RoundDown(start, layout.rowBytes)) / layout.rowBytes > kMostRows) {
        layout.rowBytes *= 2;
    }
    layout.first = RoundDown(start, layout.rowBytes);
    layout.end = RoundUp(end, layout.rowBytes);
    std::vector<ByteUse> uses(layout.end - layout.first, ByteUse::Outside);
    // Bytes of the image begin as gaps and the lines then claim theirs, so what no line covers
    // stays a gap. The rest of the first and last rows stays outside.
    for (std::uint32_t a = source.image.start; a < source.image.end; ++a) uses[a - layout.first] = ByteUse::Gap;
    for (const LoggedLine& line : source.lines) {
        // Counted in 32 bits, so a line at FFFEh with 4 bytes ends at 10002h instead of wrapping
        // to 0002h. The index needs lines that begin no lower than layout.first. Where lines
        // overlap, the later one decides.
        for (std::uint32_t a = line.address; a < std::uint32_t{line.address} + line.length && a < layout.end; ++a) {
            uses[a - layout.first] = line.use;
        }
    }
    for (std::uint32_t a = 0; a < uses.size();) {
        std::uint32_t b = a;
        while (b < uses.size() && uses[b] == uses[a]) ++b;
        // Joins neighbours of equal use into one area with an exclusive end. The areas follow one
        // another without holes from layout.first to layout.end, which is what makes the widths in
        // a row of the map add up to 100%.
        layout.areas.push_back({layout.first + a, layout.first + b, uses[a]});
        a = b;
    }
    return layout;
}

std::string RenderPage(const PageSource& source) { return PageWriter(source).Render(); }

}  // namespace vexa::disasm

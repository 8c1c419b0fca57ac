// The line structure of VEXA sources (labels, definitions, statements,
// comments, the columns of a listing) and the stretches behind ".LOC", in
// the Zilog syntax of the chosen assembler.
#include "to_zilog_translator.h"

#include <cctype>

namespace vexa::to_zilog {

namespace {

// The cast keeps characters above 127 from reaching std::isalpha as negative values, which is
// undefined; the digit checks below cast for the same reason.
bool IsNameStart(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '?' || ch == '_'; }
bool IsNamePart(char ch) { return IsNameStart(ch) || std::isdigit(static_cast<unsigned char>(ch)); }
bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsHexDigit(char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; }

// Stops at the length of the text when only blanks remain, so callers compare the result with
// size() before they index.
std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Where the comment begins (a ";" outside double quotes), or the length.
std::size_t CommentStart(std::string_view text) {
    // A doubled quote inside a string flips this twice and so leaves it set. With a quote left
    // open, a later ";" starts no comment.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == ';' && !quoted) return i;
    }
    return text.size();
}

// The address and code columns of a listing line ("0100<tab>310090<tab>"),
// or 0 when the line has none; `columns` gets them as a comment shows them.
std::size_t ListingColumns(std::string_view text, std::string& columns) {
    // The smallest match is four hex digits and a tab. For "0100<tab>310090<tab>..." the digits of
    // the code end at 11, so `columns` becomes "0100 310090" and 11 is returned, the position of
    // the second tab.
    if (text.size() < 5 || text[4] != '\t') return 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!IsHexDigit(text[i])) return 0;
    }
    std::size_t end = 5;
    while (end < text.size() && IsHexDigit(text[end])) ++end;
    // Digits that run into other text are no code column: in "FADE<tab>MOVE" the "M" stands where
    // a tab would have to be, so FADE stays available as a label.
    if (end < text.size() && text[end] != '\t') return 0;
    columns = std::string(text.substr(0, 4)) + " " + std::string(text.substr(5, end - 5));
    return end;
}

// The comment of an output line: the listing's columns, what the statement
// stands for, the comment as written.
std::string CommentText(const std::string& columns, const std::string& statement, std::string_view written) {
    // With columns "0100 310090", statement "X" and written "; init" the result is "; 0100 310090
    // X ; init". `written` brings its own ";", so the prefix is added only for the other two
    // parts, and a written comment alone passes unchanged.
    std::string comment;
    if (!columns.empty()) comment += columns;
    if (!statement.empty()) {
        if (!comment.empty()) comment += "  ";
        comment += statement;
    }
    if (!comment.empty()) comment.insert(0, "; ");
    if (!written.empty()) {
        if (!comment.empty()) comment += ' ';
        comment += written;
    }
    return comment;
}

std::string Line(const std::string& label, const std::string& statement, const std::string& comment) {
    // Label "LOOP" and statement "LD A,(HL)" give "LOOP:<tab>LD<tab>A,(HL)". Definitions come
    // through here too, so their names also get a colon.
    std::string line = label.empty() ? "" : label + ":";
    if (!statement.empty()) {
        // A tab between the mnemonic and its operands, as VEXA has it.
        line += '\t';
        // Only the first blank is replaced; later ones belong to the operands. A statement without
        // operands has none and is copied whole.
        const std::size_t blank = statement.find_first_of(" \t");
        line += statement.substr(0, blank);
        if (blank != std::string::npos) line += '\t' + statement.substr(blank + 1);
    }
    if (!comment.empty()) line += (line.empty() ? "" : "\t") + comment;
    return line;
}

// Thrown inside TranslateLine to leave it from any depth. Offsets of an Unfaithful count from a
// part of the line and are turned into line columns before they are stored here.
struct Fault {
    std::size_t column;  // from 0, in the line as read
};

}  // namespace

void ToZilogTranslator::HeaderStep(TranslationContext& context) {
    // The reset clears the base, macros and defined names but also leaves `forms` null, so the
    // pointer has to be set again after it.
    state_ = {};
    state_.forms = &forms_;
    locating_ = false;
    ended_ = false;
    bytesPlaced_ = false;
    held_.clear();
    Emit(context, "; Zilog mnemonics for " + std::string(forms_.name) + " (Z80_ZILOG)");
}

void ToZilogTranslator::Emit(TranslationContext& context, std::string text) {
    context.WriteOutputLine(text);
}

void ToZilogTranslator::WriteHeld(TranslationContext& context, bool placed) {
    // Lines are held only while `locating_` is set, so every statement that places bytes can call
    // this without checking first.
    if (!locating_) return;
    if (placed) {
        // Where ORG itself leaves no space in the output, or where it does, is told by the forms;
        // with the flag set, DEFS covers the distance first. At $ = 0103h and a location of 0110h
        // that is 13 bytes. Before the first bytes there is nothing to keep a distance from.
        if (forms_.orgLeavesGap && bytesPlaced_) Emit(context, "\tDEFS\t" + location_ + "-$");
        Emit(context, "\tORG\t" + location_);
        for (const HeldLine& line : held_) Emit(context, line.placed);
    } else {
        // The labels of a stretch without bytes are defined by their values.
        const long start = locationValue_;
        std::string offset;
        long sum = 0;
        bool numeric = start >= 0;
        for (const HeldLine& line : held_) {
            if (line.definitionsOnly) {
                Emit(context, line.placed);
                continue;
            }
            std::string at;
            // The address is taken before the line's own storage is added. Behind location 8000h,
            // A with 2 bytes and B with 1 get 8000h and 8002h; if A reserved N bytes instead, B
            // would get "(8000h)+(N)".
            if (numeric) {
                at = HexNumber(start + sum);
            } else {
                at = "(" + location_ + ")" + offset;
            }
            std::string comment = line.statementComment;
            if (!line.reserves.empty()) {
                // The storage appears only as a comment here, since a real DEFS would place it at
                // the current address of the output.
                comment = "DEFS " + line.reserves + (comment.empty() ? "" : "  " + comment);
                if (line.reservesValue < 0) numeric = false;
                sum += line.reservesValue;
                offset += "+(" + line.reserves + ")";
            }
            const std::string statement = line.label.empty() ? "" : "EQU\t" + at;
            Emit(context, Line(line.label, statement, CommentText("", comment, line.comment)));
        }
    }
    held_.clear();
    locating_ = false;
}

void ToZilogTranslator::TranslateLine(TranslationContext& context) {
    SourceLine& line = context.line;
    // Output goes through Emit or waits in `held_`, so the frame must not write the source line as
    // well.
    context.run.writeLine = false;
    const std::string_view raw = line.Statement();
    const auto report = [&](std::size_t column) {
        // Columns count from 0 and cursor positions from 1. After the report the cursor returns to
        // the end mark, as on a line that was read completely.
        line.SetCursor(static_cast<int>(column) + 1);
        line.ReportError(kTextLeftInStatement);
        line.SetCursor(line.EndMarkPosition());
    };
    line.SetCursor(line.EndMarkPosition());
    if (ended_) {
        // What follows the end is not assembled: kept as a comment.
        Emit(context, "; " + std::string(raw));
        return;
    }
    std::string columns;
    const std::size_t bodyStart = ListingColumns(raw, columns);
    const std::size_t commentAt = CommentStart(raw);
    const std::string_view written = TrimmedEnd(raw.substr(commentAt));
    const std::string_view body = TrimmedEnd(raw.substr(0, commentAt));

    try {
        std::size_t at = SkipBlanks(body, bodyStart);
        std::string label;
        if (at < body.size() && IsNameStart(body[at])) {
            std::size_t end = at;
            while (end < body.size() && IsNamePart(body[end])) ++end;
            const std::size_t after = SkipBlanks(body, end);
            // The colon must follow the name directly, while blanks may stand before "=". A name
            // that meets none of the three conditions is the mnemonic, and `at` stays on it.
            const bool colon = end < body.size() && body[end] == ':';
            // A name followed by "=" is defined, also indented (as in a
            // listing); one in column 1 is a label, with or without colon.
            const bool defines = !colon && after < body.size() && body[after] == '=';
            if (colon || defines || at == 0) {
                try {
                    label = NameText(body.substr(at, end - at), forms_);
                } catch (const Unfaithful&) {
                    throw Fault{at};
                }
                // Entered before the statement is translated, so TranslateStatement already finds
                // the line's own label among the defined names.
                state_.defined.insert(label);
                if (defines) {
                    // A definition: NAME = value, NAME == value (defined again).
                    const bool again = after + 1 < body.size() && body[after + 1] == '=';
                    // In "N == 5" `after` is 2, so the value is looked for from 4 on and found at
                    // 5.
                    const std::size_t valueAt = SkipBlanks(body, after + (again ? 2 : 1));
                    // Without a form for redefinition an EQU would define the name twice, so the
                    // line is refused at its first "=".
                    if (again && forms_.redefinition.empty()) throw Fault{after};
                    std::string value;
                    try {
                        value = ExpressionText(body.substr(valueAt), ExpressionContext{forms_, state_.base});
                    } catch (const Unfaithful& fault) {
                        throw Fault{valueAt + fault.offset};
                    }
                    const std::string text = Line(label, std::string(again ? forms_.redefinition : "EQU") + "\t" + value,
                                                  CommentText(columns, "", written));
                    if (locating_) {
                        // A definition does not depend on where the stretch lies; it is held only
                        // to keep its place among the lines around it.
                        held_.push_back({text, {}, {}, -1, {}, {}, true});
                    } else {
                        Emit(context, text);
                    }
                    return;
                }
                at = colon ? end + 1 : end;
            }
        }
        at = SkipBlanks(body, at);
        std::size_t wordEnd = at;
        while (wordEnd < body.size() && !IsBlank(body[wordEnd])) ++wordEnd;
        const std::string_view mnemonic = body.substr(at, wordEnd - at);
        const std::size_t operandsAt = SkipBlanks(body, wordEnd);
        const std::string_view operands = body.substr(operandsAt);
        StatementText statement;
        if (!mnemonic.empty()) {
            try {
                statement = TranslateStatement(mnemonic, operands, label, state_);
            } catch (const Unfaithful& fault) {
                // In "<tab>JUMP X" the mnemonic is at 1 and the operands at 6, so operand offset 0
                // is reported for column 6.
                throw Fault{fault.offset == kAtMnemonic ? at : operandsAt + fault.offset};
            }
        }
        const std::string comment = CommentText(columns, statement.comment, written);
        const std::string text = Line(label, statement.zilog, comment);
        switch (statement.effect) {
            case Effect::Locates:
                // Must run before the location is replaced, because the held labels are computed
                // from the old one. No ORG is written yet; that waits for the first bytes.
                WriteHeld(context, false);
                locating_ = true;
                location_ = statement.amount;
                locationValue_ = statement.amountValue;
                // The label of the .LOC itself opens the held lines, so it gets the location as
                // its value whichever way the stretch is written.
                if (!label.empty() || !comment.empty()) held_.push_back({Line(label, "", comment), label, {}, -1, {}, std::string(written)});
                return;
            case Effect::Ends:
                WriteHeld(context, false);
                Emit(context, text);
                ended_ = true;
                return;
            case Effect::PlacesBytes:
                WriteHeld(context, true);
                Emit(context, text);
                // Set after WriteHeld, so the first bytes of the program do not count as placed
                // when their own ORG is written.
                bytesPlaced_ = true;
                return;
            case Effect::Reserves:
            case Effect::None:
                if (locating_) {
                    // A line that reserves storage is excluded even without a label, since its
                    // size moves the labels after it.
                    const bool definitionsOnly = statement.effect == Effect::None && label.empty();
                    held_.push_back({text, label, statement.amount, statement.amountValue, statement.comment, std::string(written),
                                     definitionsOnly});
                } else {
                    Emit(context, text);
                }
                return;
        }
    } catch (const Fault& fault) {
        // A fault is thrown before the line is emitted or held, so only the report remains of it.
        report(fault.column);
    }
}

void ToZilogTranslator::FinalStep(TranslationContext& context) { WriteHeld(context, false); }

namespace {

const TranslatorOptions toZilogOptions{
    "Z80_ZILOG",
    "Translates VEXA source into Zilog mnemonics for a chosen assembler.",
    "",
    "Z80_ZILOG [--for gas|pasmo|z80asm] input output",
    "",
    ScannerOptions{},
};

}  // namespace

int RunToZilog(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files) {
    // An empty name means no choice was made and selects the default; an unknown one gives null
    // and ends the run before any translation.
    const AssemblerForms* forms =
        settings.assembler.empty() ? &FormsOf(kDefaultAssembler) : FindAssembler(settings.assembler);
    if (forms == nullptr) {
        streams.err << "Z80_ZILOG: --for " << settings.assembler << ": not one of " << AssemblerChoices() << '\n';
        WriteHelpHint(streams.err, "Z80_ZILOG");
        return kNotTranslated;
    }
    // The translator keeps a reference to these forms, so they have to outlive it.
    ToZilogTranslator translator(*forms);
    return RunTranslator("Z80_ZILOG", toZilogOptions, translator, settings, streams, files);
}

// The assembler names are spelled out here and in `toZilogOptions`, while the error message takes
// them from AssemblerChoices(); a new assembler needs all of them changed.
const TranslatorProgram toZilogProgram{
    "Z80_ZILOG",
    "Translates VEXA source (as Z80_VEXADIS, Z80_VEXA and Z80_NUMO write it) into\n"
    "Zilog mnemonics that today's assemblers read, for the one that --for names.\n",
    "--for pasmo prog.asm prog_pasmo.asm",
    "",
    false,
    nullptr,
    RunToZilog,
    "gas|pasmo|z80asm",
    "      --for NAME  the assembler to write for: gas (the GNU assembler for Z80;\n"
    "                  -march=z180 for HD64180 code), pasmo, or z80asm (default:\n"
    "                  its form is also read by gas)\n",
};

}  // namespace vexa::to_zilog

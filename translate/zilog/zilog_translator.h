// The Zilog translator: turns a Z80, NSC800 or HD64180 source written in
// Zilog's mnemonics and directives into VEXA source, line by line, in place.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "translate/frame/translator_driver.h"
#include "translate/frame/unix_command_line.h"
#include "zilog_state.h"

namespace vexa::zilog {

// The line structure of a Zilog source: labels, definitions, listing control
// lines, and the statement handed on to TranslateStatement.
class ZilogTranslator : public LineTranslator {
public:
    // Writes the header line; no listing section is open yet.
    void HeaderStep(TranslationContext& context) override;
    void TranslateLine(TranslationContext& context) override;

private:
    // A line that began with a star, now a tab and a full stop.
    void TranslateControlLine(TranslationContext& context);
    // LIST or MACLIST, read into `word`; false when no ON or OFF followed,
    // and then `word` is the word that did follow.
    bool TranslateListing(TranslationContext& context, ScannedName& word, std::string_view on, std::string_view off);

    ZilogState state_;
};

extern const TranslatorOptions zilogOptions;

// A whole run of the program; returns the exit status.
int RunZilogTranslator(const std::vector<std::string>& arguments, Console& console, FileSystem& files);
// A run from the Unix-style command line.
int RunZilogTranslator(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files);

// The program with both command lines.
extern const TranslatorProgram zilogProgram;

}  // namespace vexa::zilog

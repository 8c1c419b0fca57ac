// Z80_ZILOG: VEXA source (the MOVE dialect, as the disassembler and the
// translators write it) turned into Zilog mnemonics for a chosen assembler,
// line by line on the translator frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assembler_forms.h"
#include "statements.h"
#include "translate/frame/translator_driver.h"
#include "translate/frame/unix_command_line.h"

namespace vexa::to_zilog {

class ToZilogTranslator : public LineTranslator {
public:
    explicit ToZilogTranslator(const AssemblerForms& forms) : forms_(forms) {}
    void HeaderStep(TranslationContext& context) override;
    void TranslateLine(TranslationContext& context) override;
    void FinalStep(TranslationContext& context) override;

private:
    // A line held back after a ".LOC" while no statement placed bytes: at
    // the first bytes the stretch is written as it stands behind an ORG;
    // when the next ".LOC" or the end comes first, its labels become
    // definitions and its reserved storage places nothing (the variables of
    // a disassembly lie outside the image).
    struct HeldLine {
        std::string placed;    // the line as written behind an ORG
        std::string label;     // its label, when it has one
        std::string reserves;  // what its .BLK reserves, when it has one
        long reservesValue = -1;
        std::string statementComment;
        std::string comment;
        bool definitionsOnly = false;  // a line that stands the same either way
    };
    // Writes the held lines the one way or the other.
    void WriteHeld(TranslationContext& context, bool placed);
    void Emit(TranslationContext& context, std::string text);

    const AssemblerForms& forms_;
    StatementState state_{};
    bool locating_ = false;   // after a ".LOC", before its first bytes
    std::string location_;    // where that ".LOC" says
    long locationValue_ = -1; // and its value, when it is a number alone
    std::vector<HeldLine> held_;
    bool ended_ = false;      // after ".END": the lines are comments
    bool bytesPlaced_ = false;  // a statement placed bytes already
};

// A run from the Unix-style command line (the only one).
int RunToZilog(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files);

extern const TranslatorProgram toZilogProgram;

}  // namespace vexa::to_zilog

// The translators' two command lines: the Unix-style one (options, paths as
// given, standard input and output, a status that tells whether the source
// had errors) and the classic one of translator_driver.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "common/unix_front_end.h"
#include "translator_driver.h"

namespace vexa {

// The settings of a run started from the Unix-style command line.
struct TranslatorSettings {
    std::string input{FileSystem::kStandardStream};   // a path, or the standard stream
    std::string output{FileSystem::kStandardStream};
    bool quiet = false;
    bool crlf = false;
    bool extendedNotation = false;  // -x: the notations of today's assemblers (Z80_VEXA)
    std::string assembler;          // --for: the assembler written for (Z80_ZILOG); empty: its default
};

// Exit statuses of a run from the Unix-style command line.
constexpr int kTranslatedClean = 0;
constexpr int kTranslatedWithErrors = 1;  // errors were marked in the output
constexpr int kNotTranslated = 2;         // bad command line, a file that cannot be opened or written

// What the front end knows of one translator program.
struct TranslatorProgram {
    std::string_view name;         // Z80_VEXA
    std::string_view description;  // a line or two for the help text
    std::string_view example;      // arguments of the help text's example
    std::string_view classicExample;
    // The program reads the extended notation ("/X" classic, -x here).
    bool hasExtendedNotation;
    // The classic run, from the classic command line; none: the program
    // has only the Unix-style one.
    int (*classicRun)(const std::vector<std::string>& arguments, Console& console, FileSystem& files);
    // A run with settings.
    int (*run)(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files);
    // The assemblers that --for names ("gas|pasmo|z80asm") and the help text
    // of the option; empty: the program has no such option.
    std::string_view assemblerChoices = {};
    std::string_view assemblerHelp = {};
};

// The whole program: picks the command line by its first argument.
int RunTranslatorProgram(const TranslatorProgram& program, const std::vector<std::string>& arguments,
                         StandardStreams& streams, FileSystem& files);

// A run with settings, for a program's `run`.
int RunTranslator(std::string_view program, const TranslatorOptions& options, LineTranslator& translator,
                  const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files);

}  // namespace vexa

#include "translate/dialect/dialect_translator.h"

#include "translate/dialect/instruction_translation.h"
#include "translate/frame/translator_driver.h"

namespace vexa {

namespace {

class DialectTranslator : public LineTranslator {
public:
    // No header line; the listing starts closed.
    void HeaderStep(TranslationContext&) override { state_ = {}; }
    void TranslateLine(TranslationContext& context) override { dialect::TranslateLine(context, state_); }

private:
    dialect::DialectState state_;
};

TranslatorOptions DialectOptions() {
    TranslatorOptions options;
    options.title = "Z80_NUMO   4-VIII-1989";
    options.purpose = "Translates a Z80 LOAD VEXA source to a Z80 MOVE VEXA source";
    options.purposeMore = "Attention: PELTOX .BASE default is 10!";
    options.usage = "Z80_NUMO input_file output_file";
    options.closingText = "End of Z80_NUMO";
    options.scanner = dialect::dialectScanner;
    return options;
}

}  // namespace

int RunDialectTranslator(const std::vector<std::string>& arguments, Console& console, FileSystem& files) {
    DialectTranslator translator;
    return RunTranslator(DialectOptions(), translator, arguments, console, files);
}

int RunDialectTranslator(const TranslatorSettings& settings, StandardStreams& streams, FileSystem& files) {
    DialectTranslator translator;
    return RunTranslator("Z80_NUMO", DialectOptions(), translator, settings, streams, files);
}

const TranslatorProgram dialectProgram{
    "Z80_NUMO",
    "Translates VEXA source from the LOAD dialect into the MOVE dialect.\n",
    "prog.vxl prog.asm",
    "PROG.VXL PROG_MOVE",
    false,
    RunDialectTranslator,
    RunDialectTranslator,
};

}  // namespace vexa

/*
 * Wraps a CLI11 app: options are declared with references to the caller's variables, which Parse
 * then fills, so those variables must still exist when Parse runs.
 */
#include "option_parser.h"

#include <CLI/CLI.hpp>

namespace vexa {

OptionParser::OptionParser(const std::string& program) : app_(std::make_unique<CLI::App>(program)) {
    // Help and version are options of the programs themselves.
    app_->set_help_flag();
}

OptionParser::~OptionParser() = default;

void OptionParser::Flag(const std::string& names, bool& target) { app_->add_flag(names, target); }

void OptionParser::Value(const std::string& names, std::string& target) { app_->add_option(names, target); }

void OptionParser::Values(const std::string& names, std::vector<std::string>& target) {
    // Each occurrence takes one value and repeats accumulate: in `-p a b` the `b` is left for a
    // positional instead of joining the list.
    app_->add_option(names, target)->take_all()->allow_extra_args(false);
}

void OptionParser::Positional(const std::string& name, std::string& target) { app_->add_option(name, target); }

void OptionParser::Excludes(const std::string& name, const std::string& other) {
    // get_option throws for an undeclared name, so both options must be declared first.
    app_->get_option(name)->excludes(app_->get_option(other));
}

std::optional<std::string> OptionParser::Parse(const std::vector<std::string>& arguments) {
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app_->parse(reversed);
    } catch (const CLI::ParseError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

bool OptionParser::Given(const std::string& name) const { return app_->get_option(name)->count() > 0; }

}  // namespace vexa

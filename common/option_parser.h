// A Unix-style command line read by CLI11, behind a small interface: the
// library's header is large, and only this one file compiles it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vexa {

class OptionParser {
public:
    explicit OptionParser(const std::string& program);
    ~OptionParser();
    OptionParser(const OptionParser&) = delete;
    OptionParser& operator=(const OptionParser&) = delete;

    // `names` as CLI11 takes them: "-p,--processor".
    void Flag(const std::string& names, bool& target);
    void Value(const std::string& names, std::string& target);
    // An option that may be given more than once, each time with a value.
    void Values(const std::string& names, std::vector<std::string>& target);
    // A positional argument, in the order they are declared.
    void Positional(const std::string& name, std::string& target);
    // Options that cannot be given together, by their first name.
    void Excludes(const std::string& name, const std::string& other);

    // Nothing when the arguments were read, else what is wrong with them.
    std::optional<std::string> Parse(const std::vector<std::string>& arguments);
    // Whether an option was given, by its first name.
    bool Given(const std::string& name) const;

private:
    std::unique_ptr<CLI::App> app_;
};

}  // namespace vexa

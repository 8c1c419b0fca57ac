// Failures that end a whole run at once. Library code never calls exit: it
// throws one of these and the program's run function turns it into a report
// and a non-zero exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace vexa {

// A read or write of a file or the console failed.
class IoError : public std::runtime_error {
public:
    explicit IoError(const std::string& what) : std::runtime_error(what) {}
};

// Standard input ended where the run cannot go on without an answer.
class InputEnded : public std::runtime_error {
public:
    explicit InputEnded(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vexa

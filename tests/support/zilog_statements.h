// Generated Zilog-syntax statements in the notations that today's Z80
// assemblers read (pasmo, z80asm, the GNU assembler): every instruction
// form, the short forms, every number and string notation, escapes,
// expressions with every operator, labels in every position, definitions,
// data and conditional directives. Many of them some assembler refuses; the
// differential tests keep those that one accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::test {

// Where the generator's choices come from: a seeded sequence (the tests) or
// the bytes of a fuzz input.
class Choices {
public:
    virtual ~Choices() = default;
    // A number from 0 to n - 1 (n > 0).
    virtual std::size_t Pick(std::size_t n) = 0;
};

// A fixed sequence from a seed, the same on every machine.
class SeededChoices : public Choices {
public:
    explicit SeededChoices(std::uint64_t seed) : state_(seed) {}
    std::size_t Pick(std::size_t n) override;

private:
    std::uint64_t state_;
};

// The choices a fuzz input spells; 0 once it is used up.
class ByteChoices : public Choices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Pick(std::size_t n) override;
    bool Exhausted() const { return position_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The lines every generated statement follows: the names it may use
// ("here" is a label at address 1, "value" and "small" are constants). The
// assemblers read the constants only with a colon after the name, Zilog's
// notation only without one: the same definitions, spelt for each.
std::string_view AssemblerPrelude();
std::string_view TranslatorPrelude();

// One statement: one line, or a few when a definition or a label is
// followed by a line that shows its value. Every line ends with "\n".
std::string GenerateStatement(Choices& choices);

}  // namespace vexa::test

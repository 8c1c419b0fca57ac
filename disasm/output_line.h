// The fields of one output line, and the line they make, with the address
// and code-byte columns of a listing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"

namespace vexa::disasm {

struct LineRecord {
    // The code bytes of the widest instruction or data line; the listing's
    // column is laid out for eight, a table of words may hold sixteen.
    static constexpr int kMaxBytes = 8;
    static constexpr int kMaxTableBytes = 16;
    static constexpr int kFieldCapacity = 60;

    std::string_view mnemonic;
    std::string_view condition;
    BoundedText operand1{kFieldCapacity};
    BoundedText operand2{kFieldCapacity};
    BoundedText comment{kFieldCapacity};
    std::uint16_t address = 0;
    int byteCount = 0;
    std::array<std::uint8_t, kMaxTableBytes> codeBytes{};

    void Clear(std::uint16_t lineAddress) {
        mnemonic = {};
        condition = {};
        operand1.Clear();
        operand2.Clear();
        comment.Clear();
        address = lineAddress;
        byteCount = 0;
    }
};

// The text of the line, tab-separated; `listing` puts the address and the
// code bytes in front.
void AssembleLine(const LineRecord& record, bool listing, BoundedText& text);

}  // namespace vexa::disasm

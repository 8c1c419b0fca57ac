// Intel HEX text read into the bytes of a Z80 image: data records (00), the
// end record (01) and the address records (02 extended segment, 04 extended
// linear); the start-address records (03, 05) are accepted and have no use
// for an image. The bytes come out as contiguous segments in address order;
// a gap between records stays a gap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::disasm {

struct LoadSegment {
    std::uint32_t address = 0;  // of the first byte
    std::vector<std::uint8_t> bytes;
    bool operator==(const LoadSegment&) const = default;
};

struct HexError {
    int line = 0;  // from 1
    std::string message;
    bool operator==(const HexError&) const = default;
};

// The segments, or the first thing that is wrong (and no segments): a line
// that is no record, a character that is not a hexadecimal digit, a length
// that does not match, a checksum error, an unknown record type, a byte
// above 64 KiB, a byte loaded twice, no end record, a record after it.
struct HexImage {
    std::vector<LoadSegment> segments;
    std::optional<HexError> error;
};

HexImage ReadIntelHex(std::string_view text);

}  // namespace vexa::disasm

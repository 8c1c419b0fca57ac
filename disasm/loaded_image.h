// An image held in memory: its bytes from a first address on, and which of
// them were loaded (records of a HEX file may leave gaps between them).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace vexa::disasm {

struct LoadedImage {
    // The address of bytes[0].
    std::uint32_t start = 0;
    std::vector<std::uint8_t> bytes;
    // One flag per byte; empty when every byte was loaded.
    std::vector<bool> loaded;

    std::uint32_t End() const { return start + static_cast<std::uint32_t>(bytes.size()); }
    bool Holds(std::uint32_t address) const {
        if (address < start || address >= End()) return false;
        return loaded.empty() || loaded[address - start];
    }
    std::uint8_t At(std::uint32_t address) const { return bytes[address - start]; }
    // The loaded bytes from `address` on, up to `most` of them: fewer where
    // the image or its stretch of loaded bytes ends.
    std::span<const std::uint8_t> From(std::uint32_t address, std::size_t most) const {
        if (!Holds(address)) return {};
        std::size_t count = std::min<std::size_t>(most, End() - address);
        if (!loaded.empty()) {
            for (std::size_t i = 1; i < count; ++i) {
                if (!loaded[address - start + i]) {
                    count = i;
                    break;
                }
            }
        }
        return std::span<const std::uint8_t>(bytes).subspan(address - start, count);
    }
};

}  // namespace vexa::disasm

// Routines that take their arguments from the bytes after the call or
// restart that enters them (a print routine followed by its text, an error
// restart followed by its code): what the routine's code shows of how many
// bytes follow, so that a flow goes on after them, or stops where it cannot
// tell.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "disasm/analysis/relocation.h"
#include "disasm/loaded_image.h"
#include "disasm/processor.h"

namespace vexa::disasm {

enum class InlineKind : std::uint8_t {
    None,       // the routine returns to the byte after the call
    Count,      // `value` bytes follow
    UntilByte,  // bytes up to and including the byte `value` follow
    UntilBit7,  // bytes up to and including the first with bit 7 set follow
    Unknown,    // the routine takes its return address, but where it goes on is not known
};

struct InlineArguments {
    InlineKind kind = InlineKind::None;
    std::uint8_t value = 0;
    // UntilByte: a second byte that ends the bytes too ('$' or zero), or -1.
    std::int16_t orByte = -1;
    bool operator==(const InlineArguments&) const = default;
};

// The longest run of inline bytes up to a terminator that is believed.
constexpr std::uint32_t kLongestInlineText = 256;

// Where execution goes on after inline bytes that begin at `after`: after
// the count or the terminator; nothing when it is not known, or when the
// terminator is not found in the loaded bytes within kLongestInlineText.
std::optional<std::uint32_t> AfterInline(const LoadedImage& image, InlineArguments arguments, std::uint32_t after);

// What the routines of one image do with the bytes after their calls,
// worked out from their code on first asking and kept; the user's word
// (a control file) stands before the code's.
class InlineRoutines {
public:
    // With `readsCode` false only what was told counts: every other call
    // returns to the byte after it.
    InlineRoutines(const LoadedImage& image, ProcessorSetting processor, bool readsCode = true)
        : image_(image), processor_(processor), readsCode_(readsCode) {}

    void Tell(std::uint16_t routine, InlineArguments arguments) { told_[routine] = arguments; }
    InlineArguments Of(std::uint32_t routine);
    // Code copied elsewhere to run: the calls that routines make to where
    // it runs are read at its bytes. What was read before is read again.
    void Relocate(std::vector<Relocation> relocations) {
        relocations_ = std::move(relocations);
        read_.clear();
    }

private:
    const LoadedImage& image_;
    ProcessorSetting processor_;
    bool readsCode_;
    std::unordered_map<std::uint32_t, InlineArguments> told_;
    std::unordered_map<std::uint32_t, InlineArguments> read_;
    std::vector<Relocation> relocations_;
};

// The code's own account of one routine, without what was told or kept.
InlineArguments ReadInlineArguments(const LoadedImage& image, ProcessorSetting processor, std::uint32_t routine,
                                    std::span<const Relocation> relocations = {});

}  // namespace vexa::disasm

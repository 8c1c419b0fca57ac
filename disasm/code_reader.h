// The code file in order: the bytes ahead of the next line, taken as the
// lines use them, and the address they stand at.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "common/file_system.h"
#include "common/text_file.h"

namespace vexa::disasm {

class CodeReader {
public:
    // The most bytes one line takes: eight data bytes.
    static constexpr int kMaxAhead = 8;

    void Open(std::unique_ptr<InputFile> file) { file_ = std::make_unique<ByteReader>(std::move(file)); }
    bool IsOpen() const { return file_ != nullptr; }
    // Starts a pass at the first byte, which lies at `startAddress`.
    void StartPass(std::uint16_t startAddress);
    // Closes the file and opens it again at its first byte (fatal when it cannot).
    void Rewind(FileSystem& files, std::string_view name);
    // False when closing failed.
    bool Close();

    bool AtEnd() { return pendingCount_ == 0 && (!file_ || file_->AtEnd()); }
    // The next bytes without taking them: kMaxAhead, fewer only at the end.
    std::span<const std::uint8_t> Ahead();
    // Takes n of the bytes ahead.
    void Take(int n);

    // The address of the next byte.
    std::uint16_t Address() const { return address_; }
    // The address just after the bytes taken, and after `more` bytes beyond
    // them. It is the next address, except right after the byte at 16'FFFF
    // (when the image reaches the top of memory from below), where it is
    // 65536 instead of 0.
    std::uint32_t PositionAfter(int more = 0) const;

private:
    std::unique_ptr<ByteReader> file_;
    // Bytes moved out of the file's buffer when fewer than kMaxAhead are left in it.
    std::array<std::uint8_t, kMaxAhead> pending_{};
    int pendingCount_ = 0;
    std::uint16_t startAddress_ = 0;
    std::uint16_t address_ = 0;
    // Bytes taken since the start of the pass.
    std::uint32_t taken_ = 0;
};

}  // namespace vexa::disasm

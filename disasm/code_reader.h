// The code file in order: the bytes ahead of the next line, taken as the
// lines use them, and the address they stand at.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/text_file.h"
#include "disasm/loaded_image.h"

namespace vexa::disasm {

class CodeReader {
public:
    // The most bytes one line takes: eight data bytes.
    static constexpr int kMaxAhead = 8;

    void Open(std::unique_ptr<InputFile> file) {
        sizeHint_ = file->SizeHint();
        unread_ = std::move(file);
    }
    bool IsOpen() const { return file_ != nullptr || unread_ != nullptr; }
    // Reads up to `most` bytes of the code file, from its first byte: the
    // passes then read an image in memory (UseImage). The file stays open
    // until Close.
    std::string ReadFile(std::size_t most);
    // The file's size when it was known at its opening, else 0.
    std::size_t SizeHint() const { return sizeHint_; }
    // Reads the passes from an image in memory instead of the file; it
    // outlives the reader's use. Its gaps are stepped over with SkipGap.
    void UseImage(const LoadedImage* image) {
        image_ = image;
        imageHasGaps_ = !image->loaded.empty();
    }
    bool UsesImage() const { return image_ != nullptr; }
    // The next address holds no loaded byte (an image in memory only).
    bool AtGap() const { return image_ != nullptr && imageHasGaps_ && !image_->Holds(position_); }
    // Moves to the next loaded byte.
    void SkipGap();
    // Starts a pass at the first byte, which lies at `startAddress`.
    void StartPass(std::uint16_t startAddress);
    // Closes the file and opens it again at its first byte (fatal when it cannot).
    void Rewind(FileSystem& files, std::string_view name);
    // False when closing failed.
    bool Close();

    bool AtEnd() {
        if (image_ != nullptr) return position_ >= image_->End();
        return pendingCount_ == 0 && (!file_ || file_->AtEnd());
    }
    // The next bytes without taking them: kMaxAhead, fewer only at the end
    // (or a gap).
    std::span<const std::uint8_t> Ahead() {
        if (image_ != nullptr && !imageHasGaps_) {
            const std::uint32_t left = image_->End() - std::min(position_, image_->End());
            return {image_->bytes.data() + (position_ - image_->start), std::min<std::uint32_t>(kMaxAhead, left)};
        }
        return AheadWithChecks();
    }
    // From an image in memory: up to `most` bytes.
    std::span<const std::uint8_t> AheadInImage(std::size_t most) const { return image_->From(position_, most); }
    // Takes n of the bytes ahead.
    void Take(int n) {
        if (image_ != nullptr) {
            position_ += static_cast<std::uint32_t>(n);
            address_ = static_cast<std::uint16_t>(position_);
            return;
        }
        TakeFromFile(n);
    }

    // The address of the next byte.
    std::uint16_t Address() const { return address_; }
    // The address just after the bytes taken, and after `more` bytes beyond
    // them. It is the next address, except right after the byte at 16'FFFF
    // (when the image reaches the top of memory from below), where it is
    // 65536 instead of 0.
    std::uint32_t PositionAfter(int more = 0) const {
        if (image_ != nullptr) return position_ + static_cast<std::uint32_t>(more);
        return PositionAfterInFile(more);
    }
    // About how many bytes a pass reads (0 when not known), for sizing tables
    // up front.
    std::size_t ExpectedBytes() const { return image_ != nullptr ? image_->bytes.size() : sizeHint_; }

private:
    // Ahead from a file, or from an image with gaps.
    std::span<const std::uint8_t> AheadWithChecks();
    void TakeFromFile(int n);
    std::uint32_t PositionAfterInFile(int more) const;

    // The file as opened, until a pass or LoadWhole starts reading it.
    std::unique_ptr<InputFile> unread_;
    std::unique_ptr<ByteReader> file_;
    std::size_t sizeHint_ = 0;
    const LoadedImage* image_ = nullptr;
    // Its bytes are not all loaded: the next bytes stop at a gap.
    bool imageHasGaps_ = false;
    // In an image in memory: the address of the next byte, up to 65536.
    std::uint32_t position_ = 0;
    // Bytes moved out of the file's buffer when fewer than kMaxAhead are left in it.
    std::array<std::uint8_t, kMaxAhead> pending_{};
    int pendingCount_ = 0;
    std::uint16_t startAddress_ = 0;
    std::uint16_t address_ = 0;
    // Bytes taken since the start of the pass.
    std::uint32_t taken_ = 0;
};

}  // namespace vexa::disasm

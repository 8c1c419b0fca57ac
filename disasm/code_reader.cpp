/*
 * Feeds a pass its bytes in address order, from an image in memory when one is set, otherwise from
 * the open file. For a file, StartPass wraps the unread input in a ByteReader, and AheadWithChecks
 * then shows bytes that TakeFromFile consumes. StartPass does not seek, so another pass over the
 * file needs Rewind first.
 */
#include "disasm/code_reader.h"

#include <algorithm>
#include <vector>

#include "disasm/fatal_error.h"

namespace vexa::disasm {

namespace {

constexpr std::uint32_t kTopOfMemory = 65536;

}  // namespace

void CodeReader::StartPass(std::uint16_t startAddress) {
    if (image_ == nullptr && unread_ != nullptr) file_ = std::make_unique<ByteReader>(std::move(unread_));
    startAddress_ = startAddress;
    address_ = startAddress;
    taken_ = 0;
    if (image_ != nullptr) {
        position_ = image_->start;
        address_ = static_cast<std::uint16_t>(position_);
    }
}

void CodeReader::SkipGap() {
    while (position_ < image_->End() && !image_->Holds(position_)) ++position_;
    address_ = static_cast<std::uint16_t>(position_);
}

std::string CodeReader::ReadFile(std::size_t most) {
    std::string bytes;
    if (unread_ == nullptr) return bytes;
    // One byte beyond the hint leaves room for the read that finds the end: with a hint of 1000,
    // the read at offset 1000 returns 0 and the buffer need not grow.
    bytes.resize(std::min(most, sizeHint_ + 1));
    std::size_t got = 0;
    while (got < most) {
        if (got == bytes.size()) bytes.resize(std::min(most, 2 * got + 4096));
        const std::size_t read = unread_->Read(bytes.data() + got, bytes.size() - got);
        if (read == 0) break;
        got += read;
    }
    bytes.resize(got);
    return bytes;
}

void CodeReader::Rewind(FileSystem& files, std::string_view name) {
    if (unread_) unread_->Close();
    unread_.reset();
    if (file_) file_->Close();
    file_.reset();
    pendingCount_ = 0;
    auto input = files.OpenRead(name);
    if (!input) StopRun(FatalCode::CannotResetSource);
    Open(std::move(input));
}

bool CodeReader::Close() {
    bool closed = true;
    if (unread_) closed = unread_->Close();
    unread_.reset();
    // Close stands before `closed` so that it runs even when the first close failed.
    if (file_) closed = file_->Close() && closed;
    file_.reset();
    return closed;
}

std::span<const std::uint8_t> CodeReader::AheadWithChecks() {
    if (image_ != nullptr) return image_->From(position_, kMaxAhead);
    // Pending bytes come before the buffered ones, so the buffer is shown directly only when none
    // are pending.
    if (pendingCount_ == 0 && file_) {
        const std::string_view buffered = file_->Buffered();
        if (buffered.size() >= kMaxAhead) return {reinterpret_cast<const std::uint8_t*>(buffered.data()), kMaxAhead};
    }
    while (pendingCount_ < kMaxAhead && file_) {
        const int byte = file_->Next();
        if (byte < 0) break;
        pending_[static_cast<std::size_t>(pendingCount_++)] = static_cast<std::uint8_t>(byte);
    }
    return std::span<const std::uint8_t>(pending_).first(static_cast<std::size_t>(pendingCount_));
}

void CodeReader::TakeFromFile(int n) {
    if (pendingCount_ > 0) {
        std::copy(pending_.begin() + n, pending_.begin() + pendingCount_, pending_.begin());
        pendingCount_ -= n;
    } else {
        file_->Skip(static_cast<std::size_t>(n));
    }
    address_ = static_cast<std::uint16_t>(address_ + n);
    taken_ += static_cast<std::uint32_t>(n);
}

std::uint32_t CodeReader::PositionAfterInFile(int more) const {
    // Starting at 65520 with 14 taken, `more` = 2 gives 65536, while 3 wraps to 1.
    if (startAddress_ + taken_ + static_cast<std::uint32_t>(more) == kTopOfMemory) return kTopOfMemory;
    return static_cast<std::uint16_t>(address_ + more);
}

}  // namespace vexa::disasm

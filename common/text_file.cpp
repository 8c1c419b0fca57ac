#include "text_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "run_failure.h"

namespace vexa {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// The position of the first CR or LF in a block, or its size when there is
// none. Sixteen bytes are compared at a time where the processor has SSE2
// (every x86-64 does); elsewhere eight, in one 64-bit word: XOR with the
// line-end character turns a matching byte into a zero byte, and in
// (x - 0x01..) & ~x & 0x80.. the lowest set bit is the high bit of the first
// zero byte of x (higher bits may be set by the borrow, lower ones never).
std::size_t LineEndIn(std::string_view block) {
    std::size_t n = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (n + 16 <= block.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.data() + n));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found != 0) return n + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
        n += 16;
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= block.size()) {
            std::uint64_t word;
            std::memcpy(&word, block.data() + n, 8);
            const std::uint64_t lf = word ^ (kOnes * '\n');
            const std::uint64_t cr = word ^ (kOnes * '\r');
            const std::uint64_t found = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
            if (found != 0) return n + static_cast<std::size_t>(std::countr_zero(found) / 8);
            n += 8;
        }
    }
    while (n < block.size() && block[n] != '\n' && block[n] != '\r') ++n;
    return n;
}

}  // namespace

ByteReader::ByteReader(std::unique_ptr<InputFile> file)
    : file_(std::move(file)), buffer_(new char[kBlockSize]) {}

bool ByteReader::Fill() {
    if (position_ < filled_) return true;
    if (ended_ || !file_) return false;
    filled_ = file_->Read(buffer_.get(), kBlockSize);
    position_ = 0;
    if (filled_ == 0) ended_ = true;
    return filled_ > 0;
}

std::string_view ByteReader::Buffered() {
    if (!Fill()) return {};
    return {buffer_.get() + position_, filled_ - position_};
}

bool ByteReader::Close() {
    if (!file_) return true;
    const bool ok = file_->Close();
    file_.reset();
    ended_ = true;
    return ok;
}

void LineReader::TakeLf(std::string_view block, std::size_t end) {
    if (block[end] != '\r') return;
    if (end + 1 == block.size()) {
        pendingLf_ = true;
    } else if (block[end + 1] == '\n') {
        bytes_.Skip(1);
    }
}

bool LineReader::ReadLine(std::string& line, std::size_t keep) {
    line.clear();
    SkipPendingLf();
    if (bytes_.AtEnd()) return false;
    // The line is taken from the buffer in spans up to its line end.
    for (;;) {
        const std::string_view block = bytes_.Buffered();
        if (block.empty()) return true;
        const std::size_t n = LineEndIn(block);
        if (line.size() < keep) line.append(block.data(), std::min(n, keep - line.size()));
        bytes_.Skip(n);
        if (n == block.size()) continue;
        bytes_.Skip(1);
        TakeLf(block, n);
        return true;
    }
}

bool LineReader::NextLine(std::string_view& line) {
    SkipPendingLf();
    if (bytes_.AtEnd()) return false;
    std::string_view block = bytes_.Buffered();
    std::size_t n = LineEndIn(block);
    if (n < block.size()) {
        line = block.substr(0, n);
        bytes_.Skip(n + 1);
        TakeLf(block, n);
        return true;
    }
    // The line runs on past the buffer: gathered block by block.
    longLine_.assign(block);
    bytes_.Skip(n);
    for (;;) {
        block = bytes_.Buffered();
        if (block.empty()) break;
        n = LineEndIn(block);
        longLine_.append(block.data(), n);
        bytes_.Skip(n);
        if (n == block.size()) continue;
        bytes_.Skip(1);
        TakeLf(block, n);
        break;
    }
    line = longLine_;
    return true;
}

TextWriter::TextWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), buffer_(new char[kFlushAt + 512]), capacity_(kFlushAt + 512) {}

TextWriter::~TextWriter() = default;

void TextWriter::Grow(std::size_t more) {
    const std::size_t capacity = std::max(capacity_ * 2, used_ + more);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (used_ > 0) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

void TextWriter::Flush() {
    if (used_ == 0) return;
    if (!file_) throw IoError("write after close");
    file_->Write(std::string_view(buffer_.get(), used_));
    used_ = 0;
}

bool TextWriter::Close() {
    if (!file_) return true;
    Flush();
    const bool ok = file_->Close();
    file_.reset();
    return ok;
}

std::string TextWriter::TakeHeld() {
    std::string held(buffer_.get(), used_);
    used_ = 0;
    flushAt_ = kFlushAt;
    return held;
}

void TextWriter::Discard() {
    used_ = 0;
    file_.reset();
}

std::string WithLineEnds(std::string text, std::string_view lineEnd) {
    if (lineEnd == "\n") return text;
    std::string ended;
    ended.reserve(text.size() + text.size() / 16);
    for (const char ch : text) {
        if (ch == '\n') {
            ended += lineEnd;
        } else {
            ended += ch;
        }
    }
    return ended;
}

}  // namespace vexa

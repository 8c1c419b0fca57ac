// The edits of LineText that need a new buffer.
#include "line_text.h"

namespace vexa {

void LineText::SpliceIntoNewBuffer(std::size_t at, std::size_t removed, std::string_view text, std::size_t size) {
    const std::size_t capacity = size > capacity_ ? std::max(size, 2 * capacity_) : capacity_;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::memcpy(buffer.get(), data_, at);
    if (!text.empty()) std::memcpy(buffer.get() + at, text.data(), text.size());
    std::memcpy(buffer.get() + at + text.size(), data_ + at + removed, size_ - at - removed);
    // The old buffer goes only now: `text` may have stood in it.
    heap_ = std::move(buffer);
    data_ = heap_.get();
    capacity_ = capacity;
    size_ = size;
}

void LineText::Grow(std::size_t size) {
    const std::size_t capacity = std::max(size, 2 * capacity_);
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::memcpy(buffer.get(), data_, size_);
    heap_ = std::move(buffer);
    data_ = heap_.get();
    capacity_ = capacity;
}

void LineText::TakeFrom(LineText& other) noexcept {
    if (other.heap_) {
        heap_ = std::move(other.heap_);
        data_ = heap_.get();
        capacity_ = other.capacity_;
    } else {
        // At most kInlineCapacity characters: they fit in any buffer.
        std::memcpy(data_, other.data_, other.size_);
    }
    size_ = other.size_;
    other.data_ = other.inline_;
    other.capacity_ = kInlineCapacity;
    other.size_ = 0;
}

}  // namespace vexa

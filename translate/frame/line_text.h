// A line of source text and the operands read from it: the same 1-based
// edits as BoundedText, but with no length limit, so that the translators
// keep a line of any length whole however much a translation lengthens it.
//
// The translators edit every line and copy every operand, so the text keeps
// up to kInlineCapacity characters inside the object (an operand or a line
// of usual length never touches the heap) and its edits are defined here,
// where the compiler inlines them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vexa {

// Moves `n` characters, which may overlap their destination. The pieces of a
// line are a few characters long, and for them this costs less than a call:
// every short move loads all its characters before it stores one.
inline void MoveCharacters(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memmove(to, from, n);
    } else if (n >= 8) {
        std::uint64_t head;
        std::uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
        const char first = from[0];
        const char middle = from[n / 2];
        const char last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

class LineText {
public:
    static constexpr std::size_t kInlineCapacity = 64;

    LineText() = default;
    explicit LineText(std::string_view text) { Assign(text); }
    LineText(const LineText& other) { Assign(other.View()); }
    LineText(LineText&& other) noexcept { TakeFrom(other); }
    LineText& operator=(const LineText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    LineText& operator=(LineText&& other) noexcept {
        if (this != &other) TakeFrom(other);
        return *this;
    }
    ~LineText() = default;

    int Length() const { return static_cast<int>(size_); }
    bool Empty() const { return size_ == 0; }
    std::string_view View() const { return {data_, size_}; }
    std::string Str() const { return std::string(View()); }
    // The characters, the one at position p at Data()[p - 1]; for the
    // scanning loops that have checked their positions already.
    const char* Data() const { return data_; }
    char* Data() { return data_; }

    // Character at a 1-based position; '\0' outside 1..Length().
    char At(int position) const { return position >= 1 && position <= Length() ? data_[Index(position)] : '\0'; }
    void SetAt(int position, char ch) {
        if (position >= 1 && position <= Length()) data_[Index(position)] = ch;
    }

    void Clear() { size_ = 0; }
    void Assign(std::string_view text) { Splice(0, size_, text); }
    void Append(std::string_view text) { Splice(size_, 0, text); }
    void Append(char ch) {
        if (size_ == capacity_) Grow(size_ + 1);
        data_[size_++] = ch;
    }
    void Truncate(int length) {
        if (length < Length()) size_ = Index(std::max(length, 0) + 1);
    }
    // Deletes `count` characters from a 1-based position; clipped to the text.
    void Delete(int position, int count) {
        if (position < 1 || position > Length() || count <= 0) return;
        Splice(Index(position), Index(std::min(count, Length() - position + 1) + 1), {});
    }
    // Inserts at a 1-based position (Length()+1 appends).
    void Insert(int position, std::string_view text) { Splice(Index(std::clamp(position, 1, Length() + 1)), 0, text); }
    void Replace(int position, int count, std::string_view text) {
        if (position >= 1 && position <= Length() && count > 0) {
            Splice(Index(position), Index(std::min(count, Length() - position + 1) + 1), text);
        } else {
            Insert(position, text);
        }
    }
    // Replaces the `removed` characters at index `at` (0-based; both inside
    // the text) by `text`, which may be a part of this text itself: the
    // edit under the others, for a caller that has checked its range.
    void Splice(std::size_t at, std::size_t removed, std::string_view text) {
        const std::size_t size = size_ - removed + text.size();
        if (size > capacity_ || Overlaps(text)) {
            SpliceIntoNewBuffer(at, removed, text, size);
            return;
        }
        if (text.size() != removed) MoveCharacters(data_ + at + text.size(), data_ + at + removed, size_ - at - removed);
        MoveCharacters(data_ + at, text.data(), text.size());
        size_ = size;
    }
    // Makes the text `size` characters long, whatever they are, for the
    // caller to write them all at the returned address.
    char* Overwrite(std::size_t size) {
        if (size > capacity_) {
            size_ = 0;
            Grow(size);
        }
        size_ = size;
        return data_;
    }
    // 1-based position of the first occurrence at or after `from`, 0 if none.
    int Find(std::string_view what, int from = 1) const {
        if (from < 1) from = 1;
        if (from > Length() + 1) return 0;
        const std::size_t at = View().find(what, Index(from));
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }
    void ToUpper() {
        for (std::size_t i = 0; i < size_; ++i) {
            if (data_[i] >= 'a' && data_[i] <= 'z') data_[i] = static_cast<char>(data_[i] - 'a' + 'A');
        }
    }

    LineText& operator=(std::string_view text) { Assign(text); return *this; }
    bool operator==(std::string_view text) const { return View() == text; }

private:
    static std::size_t Index(int position) { return static_cast<std::size_t>(position - 1); }

    bool Overlaps(std::string_view text) const {
        // One unsigned comparison: a text before the buffer wraps round to
        // a large distance.
        const std::uintptr_t distance = reinterpret_cast<std::uintptr_t>(text.data()) - reinterpret_cast<std::uintptr_t>(data_);
        return distance < capacity_ && !text.empty();
    }
    // The slow ways of Splice, out of line: a text that outgrows the buffer,
    // or one that stands in it.
    void SpliceIntoNewBuffer(std::size_t at, std::size_t removed, std::string_view text, std::size_t size);
    void Grow(std::size_t size);
    void TakeFrom(LineText& other) noexcept;

    char* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kInlineCapacity;
    std::unique_ptr<char[]> heap_;
    char inline_[kInlineCapacity];
};

}  // namespace vexa

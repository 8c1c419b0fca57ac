// A text of at most N characters (N from 1 to 255). Assigning a longer text
// keeps its first N characters; appending or inserting beyond N drops the
// excess. Positions count from 1, as the programs' own descriptions do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vexa {

class BoundedText {
public:
    static constexpr int kMaxCapacity = 255;

    explicit BoundedText(int capacity = kMaxCapacity)
        : capacity_(static_cast<std::uint8_t>(std::clamp(capacity, 1, kMaxCapacity))) {}
    BoundedText(int capacity, std::string_view text) : BoundedText(capacity) { Assign(text); }

    int Capacity() const { return capacity_; }
    int Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    std::string_view View() const { return {data_, static_cast<std::size_t>(length_)}; }
    std::string Str() const { return std::string(View()); }

    // Character at a 1-based position; '\0' outside 1..Length().
    char At(int position) const {
        return position >= 1 && position <= length_ ? data_[position - 1] : '\0';
    }
    // Replaces the character at a 1-based position inside the text.
    void SetAt(int position, char ch) {
        if (position >= 1 && position <= length_) data_[position - 1] = ch;
    }

    void Clear() { length_ = 0; }
    void Assign(std::string_view text);
    void Append(std::string_view text);
    void Append(char ch) {
        if (length_ < capacity_) data_[length_++] = ch;
    }
    // Keeps the first `length` characters (no effect when already shorter).
    void Truncate(int length) {
        if (length < 0) length = 0;
        if (length < length_) length_ = static_cast<std::uint8_t>(length);
    }
    // Deletes `count` characters from a 1-based position; clipped to the text.
    void Delete(int position, int count);
    // Inserts at a 1-based position (Length()+1 appends); characters pushed
    // beyond the capacity are lost.
    void Insert(int position, std::string_view text);
    // Delete(position, count) followed by Insert(position, text), moving the
    // rest of the text once.
    void Replace(int position, int count, std::string_view text);
    // 1-based position of the first occurrence at or after `from`, 0 if none.
    int Find(std::string_view what, int from = 1) const;
    void ToUpper();

    BoundedText& operator=(std::string_view text) { Assign(text); return *this; }
    BoundedText& operator+=(std::string_view text) { Append(text); return *this; }
    BoundedText& operator+=(char ch) { Append(ch); return *this; }
    bool operator==(std::string_view text) const { return View() == text; }

private:
    std::uint8_t capacity_;
    std::uint8_t length_ = 0;
    char data_[kMaxCapacity];
};

// The edits are small and run for every character the translators touch, so
// they are defined here where the compiler can inline them.

inline void BoundedText::Assign(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), capacity_);
    if (n > 0) std::memmove(data_, text.data(), n);
    length_ = static_cast<std::uint8_t>(n);
}

inline void BoundedText::Append(std::string_view text) {
    const std::size_t room = static_cast<std::size_t>(capacity_ - length_);
    const std::size_t n = std::min(text.size(), room);
    if (n > 0) std::memmove(data_ + length_, text.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
}

inline void BoundedText::Delete(int position, int count) {
    if (position < 1 || position > length_ || count <= 0) return;
    const int first = position - 1;
    const int n = std::min(count, length_ - first);
    std::memmove(data_ + first, data_ + first + n, static_cast<std::size_t>(length_ - first - n));
    length_ = static_cast<std::uint8_t>(length_ - n);
}

inline void BoundedText::Replace(int position, int count, std::string_view text) {
    if (position < 1 || position > length_ || count <= 0) {
        Insert(position, text);  // nothing to delete
        return;
    }
    const int at = position - 1;
    const int removed = std::min(count, length_ - at);
    const int tail = length_ - at - removed;
    const int inserted = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity_ - at)));
    // The characters after the deleted span move once; what passes the capacity is lost.
    const int tailKept = std::min(tail, capacity_ - at - inserted);
    if (tailKept > 0 && inserted != removed) {
        std::memmove(data_ + at + inserted, data_ + at + removed, static_cast<std::size_t>(tailKept));
    }
    if (inserted > 0) std::memcpy(data_ + at, text.data(), static_cast<std::size_t>(inserted));
    length_ = static_cast<std::uint8_t>(at + inserted + std::max(tailKept, 0));
}

inline void BoundedText::Insert(int position, std::string_view text) {
    if (text.empty()) return;
    if (position < 1) position = 1;
    if (position > length_ + 1) position = length_ + 1;
    const int at = position - 1;
    if (at >= capacity_) return;
    const int inserted = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity_ - at)));
    // The tail after the insertion point moves right; what passes the capacity is lost.
    const int tailKept = std::min(length_ - at, capacity_ - at - inserted);
    if (tailKept > 0) std::memmove(data_ + at + inserted, data_ + at, static_cast<std::size_t>(tailKept));
    std::memcpy(data_ + at, text.data(), static_cast<std::size_t>(inserted));
    length_ = static_cast<std::uint8_t>(at + inserted + std::max(tailKept, 0));
}

}  // namespace vexa

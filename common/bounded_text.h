// A text of at most N characters (N from 1 to 255). Assigning a longer text
// keeps its first N characters; appending or inserting beyond N drops the
// excess. Positions count from 1, as the programs' own descriptions do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

class BoundedText {
public:
    static constexpr int kMaxCapacity = 255;

    explicit BoundedText(int capacity = kMaxCapacity);
    BoundedText(int capacity, std::string_view text);

    int Capacity() const { return capacity_; }
    int Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    std::string_view View() const { return {data_, static_cast<std::size_t>(length_)}; }
    std::string Str() const { return std::string(View()); }

    // Character at a 1-based position; '\0' outside 1..Length().
    char At(int position) const;
    // Replaces the character at a 1-based position inside the text.
    void SetAt(int position, char ch);

    void Clear() { length_ = 0; }
    void Assign(std::string_view text);
    void Append(std::string_view text);
    void Append(char ch);
    // Keeps the first `length` characters (no effect when already shorter).
    void Truncate(int length);
    // Deletes `count` characters from a 1-based position; clipped to the text.
    void Delete(int position, int count);
    // Inserts at a 1-based position (Length()+1 appends); characters pushed
    // beyond the capacity are lost.
    void Insert(int position, std::string_view text);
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

}  // namespace vexa

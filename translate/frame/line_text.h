// A line of source text and the operands read from it: the same 1-based
// edits as BoundedText, but with no length limit, so that the translators
// keep a line of any length whole however much a translation lengthens it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vexa {

class LineText {
public:
    LineText() = default;
    explicit LineText(std::string_view text) : text_(text) {}

    int Length() const { return static_cast<int>(text_.size()); }
    bool Empty() const { return text_.empty(); }
    std::string_view View() const { return text_; }
    const std::string& Str() const { return text_; }

    // Character at a 1-based position; '\0' outside 1..Length().
    char At(int position) const { return position >= 1 && position <= Length() ? text_[Index(position)] : '\0'; }
    void SetAt(int position, char ch) {
        if (position >= 1 && position <= Length()) text_[Index(position)] = ch;
    }

    void Clear() { text_.clear(); }
    // g++ 12 at -O2 and above sees an overlap in the library's own copy here
    // that cannot happen (assign handles a text that aliases the line).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    void Assign(std::string_view text) { text_.assign(text); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    void Append(std::string_view text) { text_.append(text); }
    void Append(char ch) { text_.push_back(ch); }
    void Truncate(int length) {
        if (length < Length()) text_.resize(Index(std::max(length, 0) + 1));
    }
    // Deletes `count` characters from a 1-based position; clipped to the text.
    void Delete(int position, int count);
    // Inserts at a 1-based position (Length()+1 appends).
    void Insert(int position, std::string_view text);
    void Replace(int position, int count, std::string_view text);
    // 1-based position of the first occurrence at or after `from`, 0 if none.
    int Find(std::string_view what, int from = 1) const {
        if (from < 1) from = 1;
        if (from > Length() + 1) return 0;
        const std::size_t at = text_.find(what, Index(from));
        return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
    }
    void ToUpper() {
        for (char& ch : text_) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        }
    }

    LineText& operator=(std::string_view text) { Assign(text); return *this; }
    bool operator==(std::string_view text) const { return text_ == text; }

private:
    static std::size_t Index(int position) { return static_cast<std::size_t>(position - 1); }

    std::string text_;
};

}  // namespace vexa

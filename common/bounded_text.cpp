#include "bounded_text.h"

#include <algorithm>
#include <cstring>

namespace vexa {

namespace {
int ClampCapacity(int capacity) { return std::clamp(capacity, 1, BoundedText::kMaxCapacity); }
}  // namespace

BoundedText::BoundedText(int capacity) : capacity_(static_cast<std::uint8_t>(ClampCapacity(capacity))) {}

BoundedText::BoundedText(int capacity, std::string_view text) : BoundedText(capacity) { Assign(text); }

char BoundedText::At(int position) const {
    return position >= 1 && position <= length_ ? data_[position - 1] : '\0';
}

void BoundedText::SetAt(int position, char ch) {
    if (position >= 1 && position <= length_) data_[position - 1] = ch;
}

void BoundedText::Assign(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), capacity_);
    if (n > 0) std::memmove(data_, text.data(), n);
    length_ = static_cast<std::uint8_t>(n);
}

void BoundedText::Append(std::string_view text) {
    const std::size_t room = static_cast<std::size_t>(capacity_ - length_);
    const std::size_t n = std::min(text.size(), room);
    if (n > 0) std::memmove(data_ + length_, text.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
}

void BoundedText::Append(char ch) {
    if (length_ < capacity_) data_[length_++] = ch;
}

void BoundedText::Truncate(int length) {
    if (length < 0) length = 0;
    if (length < length_) length_ = static_cast<std::uint8_t>(length);
}

void BoundedText::Delete(int position, int count) {
    if (position < 1 || position > length_ || count <= 0) return;
    const int first = position - 1;
    const int n = std::min(count, length_ - first);
    std::memmove(data_ + first, data_ + first + n, static_cast<std::size_t>(length_ - first - n));
    length_ = static_cast<std::uint8_t>(length_ - n);
}

void BoundedText::Insert(int position, std::string_view text) {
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

int BoundedText::Find(std::string_view what, int from) const {
    if (from < 1) from = 1;
    if (from > length_ + 1) return 0;
    const std::size_t at = View().find(what, static_cast<std::size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void BoundedText::ToUpper() {
    for (int i = 0; i < length_; ++i) {
        if (data_[i] >= 'a' && data_[i] <= 'z') data_[i] = static_cast<char>(data_[i] - 'a' + 'A');
    }
}

}  // namespace vexa

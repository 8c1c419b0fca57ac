/*
 * Searches the text by 1-based position and upper-cases it in place, changing only a to z.
 */
#include "bounded_text.h"

namespace vexa {

int BoundedText::Find(std::string_view what, int from) const {
    if (from < 1) from = 1;
    // Length()+1 passes because an empty `what` matches there: in "AB", from 3 returns 3.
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

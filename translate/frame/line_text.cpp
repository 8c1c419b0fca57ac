// The edits of LineText that move the rest of the text.
#include "line_text.h"

namespace vexa {

void LineText::Delete(int position, int count) {
    if (position < 1 || position > Length() || count <= 0) return;
    text_.erase(Index(position), Index(std::min(count, Length() - position + 1) + 1));
}

void LineText::Insert(int position, std::string_view text) {
    text_.insert(Index(std::clamp(position, 1, Length() + 1)), text);
}

void LineText::Replace(int position, int count, std::string_view text) {
    // One move of the tail where a span is there to replace.
    if (position >= 1 && position <= Length() && count > 0) {
        text_.replace(Index(position), Index(std::min(count, Length() - position + 1) + 1), text);
    } else {
        Insert(position, text);
    }
}

}  // namespace vexa

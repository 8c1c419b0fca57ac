// The edits of the line text against a plain string doing the same, on both
// sides of the characters kept in the object, with texts taken from the
// line itself.
#include "translate/frame/line_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace vexa {
namespace {

// The same 1-based edit on a plain string: the model the line text follows.
void Splice(std::string& model, int position, int count, const std::string& text) {
    const int length = static_cast<int>(model.size());
    if (position >= 1 && position <= length && count > 0) {
        model.replace(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(std::min(count, length - position + 1)), text);
    } else {
        model.insert(static_cast<std::size_t>(std::clamp(position, 1, length + 1) - 1), text);
    }
}

TEST(LineText, EditsMatchAPlainStringAcrossTheInlineCapacity) {
    LineText text;
    std::string model;
    std::uint32_t state = 12345;
    const auto next = [&state](int below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(below));
    };
    for (int step = 0; step < 4000; ++step) {
        const int length = text.Length();
        const int position = next(length + 3) - 1;  // also 0 and past the end
        const int count = next(12) - 1;
        // Short pieces, longer ones that pass the capacity, and pieces of
        // the text itself.
        std::string piece(static_cast<std::size_t>(next(3) == 0 ? next(70) : next(6)), static_cast<char>('a' + step % 26));
        const bool fromItself = length > 0 && next(4) == 0;
        if (fromItself) piece = model.substr(static_cast<std::size_t>(next(length)), static_cast<std::size_t>(next(20)));
        const std::string_view insertion =
            fromItself ? text.View().substr(static_cast<std::size_t>(text.View().find(piece)), piece.size()) : std::string_view(piece);
        switch (next(7)) {
            case 0:
                text.Insert(position, insertion);
                Splice(model, position, 0, piece);
                break;
            case 1:
                text.Delete(position, count);
                if (position >= 1 && position <= length && count > 0) Splice(model, position, count, "");
                break;
            case 2:
                text.Replace(position, count, insertion);
                Splice(model, position, count, piece);
                break;
            case 3:
                text.Assign(insertion);
                model = piece;
                break;
            case 4: {
                // A copy and a move keep the text, wherever it is stored.
                LineText copy = text;
                text.Clear();
                text = std::move(copy);
                break;
            }
            case 5: {
                // Written in place after Overwrite, as an operand is read.
                const std::size_t size = static_cast<std::size_t>(next(100));
                std::fill_n(text.Overwrite(size), size, 'z');
                model.assign(size, 'z');
                break;
            }
            default:
                if (model.size() > 200) {
                    const int keep = next(100);
                    text.Truncate(keep);
                    model.resize(static_cast<std::size_t>(keep));
                } else {
                    text.Append(piece);
                    model += piece;
                }
        }
        ASSERT_EQ(text.View(), model) << "step " << step;
    }
}

}  // namespace
}  // namespace vexa

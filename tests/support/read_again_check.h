// The check that a translator's output, translated once more, keeps or marks
// every line: a line that came out without a mark either comes out again
// unchanged or carries a mark the second time. Lines that the translator
// writes of its own accord (such as ".ENDLIST") may stand between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa::testing {

// The lines of `first` (an output file) that `again` (its translation)
// changes without a mark, each shown as "first -> again"; a difference in
// the number of lines is reported too. `ownLines` are the beginnings of the
// lines the translator writes of its own accord.
std::vector<std::string> LinesChangedWithoutMark(std::string_view first, std::string_view again,
                                                 const std::vector<std::string_view>& ownLines);

}  // namespace vexa::testing

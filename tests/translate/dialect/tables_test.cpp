// The directive table holds exactly the data words of the two dialects: a
// wrong or missing row shows here rather than as a quietly untranslated line.
#include "translate/dialect/directive_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::dialect {
namespace {

TEST(DirectiveTable, DataWordsAreTheBitWidthsOfTheirSizeLetters) {
    int dataWords = 0;
    for (const DirectiveRow& row : directiveTable) {
        if (row.loadWord.find_first_not_of("BWL") != std::string_view::npos) continue;
        std::string widths;
        for (char letter : row.loadWord) {
            if (!widths.empty()) widths += '.';
            widths += letter == 'B' ? "8" : letter == 'W' ? "16" : "32";
        }
        EXPECT_EQ(row.moveWord, widths) << row.loadWord;
        EXPECT_EQ(row.rule, DirectiveRule::DataList) << row.loadWord;
        ++dataWords;
    }
    EXPECT_EQ(dataWords, 11);
    EXPECT_EQ((FindWord<&DirectiveRow::loadWord, directiveTable>("BBWW")), nullptr);  // not a listed combination
    EXPECT_EQ((FindWord<&DirectiveRow::loadWord, directiveTable>("WORD")->moveWord), "8");
}

}  // namespace
}  // namespace vexa::dialect

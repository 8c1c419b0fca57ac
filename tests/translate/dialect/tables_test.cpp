// The directive table holds exactly the data words of the two dialects: a
// wrong or missing row shows here rather than as a quietly untranslated line.
#include "translate/dialect/directive_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "translate/dialect/mnemonic_table.h"
#include "translate/frame/vexa_notation.h"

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

// The words marked as MOVE dialect when read are exactly the words the
// translation writes that are no LOAD words: one missing here would be
// translated a second time, one too many would mark a LOAD word.
TEST(MoveDialectWords, AreTheWordsTheTranslationWritesThatAreNoLoadWords) {
    std::set<std::string_view> mnemonics;
    for (const MnemonicRow& row : mnemonicTable) {
        if (!row.moveWord.empty() && !FindWord<&MnemonicRow::loadWord, mnemonicTable>(row.moveWord)) mnemonics.insert(row.moveWord);
    }
    EXPECT_EQ(mnemonics, std::set<std::string_view>(std::begin(moveDialectMnemonics), std::end(moveDialectMnemonics)));

    std::set<std::string_view> directives;
    for (const DirectiveRow& row : directiveTable) {
        const std::string_view word = row.moveWord.substr(0, row.moveWord.find('\t'));
        if (word.empty() || (word.front() >= '0' && word.front() <= '9')) continue;  // data words: by their digit
        if (!FindWord<&DirectiveRow::loadWord, directiveTable>(word)) directives.insert(word);
    }
    // The lines it writes of its own.
    directives.insert(kEndListLine.substr(2));
    directives.insert(kStartLinePrefix.substr(2, kStartLinePrefix.size() - 3));
    EXPECT_EQ(directives, std::set<std::string_view>(std::begin(moveDialectDirectives), std::end(moveDialectDirectives)));
}

}  // namespace
}  // namespace vexa::dialect

// The LOAD dialect conversions: one scan over an expression by its rules.
#include "translate/dialect/operand_conversion.h"

#include <algorithm>

#include "translate/dialect/operand_tables.h"
#include "translate/frame/characters.h"
#include "translate/frame/vexa_notation.h"
#include "translate/frame/word_table.h"

namespace vexa::dialect {

namespace {

constexpr char kQuote = '\'';
constexpr char kDoubleQuote = '"';

bool IsNameCharacter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || IsDecimalDigit(ch) || ch == '?' ||
           ch == '_';
}

// The character at p, or 0 beyond the end: never a digit or a quote.
char CharacterAt(const LineText& text, int p) { return p <= text.Length() ? text.At(p) : '\0'; }

// Whether the rule that begins with the character at p matches there.
bool Matches(const ExpressionRule& rule, const LineText& text, int p) {
    return rule.match != ExpressionMatch::BaseMark || CharacterAt(text, p + 1) == kQuote;
}

// Applies a rule that matched at p, in an expression that begins at
// `start`; returns where the scan resumes.
int Apply(const ExpressionRule& rule, LineText& text, int start, int p) {
    const int length = static_cast<int>(rule.moveForm.size());
    switch (rule.match) {
        case ExpressionMatch::DigitRun: {
            int after = p;
            while (IsDecimalDigit(CharacterAt(text, after))) ++after;
            const char next = CharacterAt(text, after);
            if (next == '.') {
                // A decimal number: the prefix in front, the full stop dropped;
                // the scan goes on at the run's last digit.
                text.Delete(after, 1);
                text.Insert(p, "10'");
                return after - 1 + 3;
            }
            // A numeric local label gets its letter; digits that continue a
            // name (LOOP1$) belong to that name and stay as they are.
            if (next == '$' && (p == start || !IsNameCharacter(text.At(p - 1)))) {
                text.Insert(p, "A");
                return after + 1;
            }
            return after;
        }
        case ExpressionMatch::BaseMark:
        case ExpressionMatch::Symbol: {
            const int matched = rule.match == ExpressionMatch::BaseMark ? 2 : 1;
            text.Delete(p, matched);
            text.Insert(p, rule.moveForm);
            return p + length;
        }
        case ExpressionMatch::CharacterConstant: {
            if (p + 1 > text.Length()) return p + 1;  // a quote at the very end stays
            text.SetAt(p, kDoubleQuote);
            if (text.At(p + 1) == kDoubleQuote) {
                text.Insert(p + 2, "\"\"");  // the double quote as a constant: four of them
                return p + 4;
            }
            text.Insert(p + 2, "\"");
            return p + 3;
        }
    }
    return p + 1;
}

// The expression from position `start` to the end of the text; what stands
// before it is not looked at.
void ConvertExpressionFrom(LineText& text, int start) {
    // One scan from left to right over the text as it grows; inserted text is
    // never examined again.
    int p = start;
    while (p <= text.Length()) {
        const std::uint8_t rule = expressionRuleByCharacter[static_cast<unsigned char>(text.Data()[p - 1])];
        p = rule != kNoExpressionRule && Matches(expressionRules[rule], text, p) ? Apply(expressionRules[rule], text, start, p)
                                                                                  : p + 1;
    }
}

}  // namespace

void ConvertExpression(LineText& text) { ConvertExpressionFrom(text, 1); }

void ConvertOperand(LineText& text) {
    if (text.Empty()) return;
    if (IsPlainRegister(text.View())) return;
    if (text.Length() >= 4) {
        // The rest of the operand is converted where it stands.
        const std::string_view head = text.View().substr(0, 4);
        if (const RegisterFormRow* row = FindWord<&RegisterFormRow::loadForm, registerForms>(head)) {
            text.Replace(1, 4, row->moveForm);
            const int rest = static_cast<int>(row->moveForm.size()) + 1;
            if (row->keepsDisplacement) {
                ConvertExpressionFrom(text, rest);
            } else {
                text.Truncate(rest - 1);
            }
            return;
        }
    }
    const char first = text.At(1);
    if (text.Length() >= 2 && (first == '#' || first == '$')) {
        ConvertExpressionFrom(text, 2);
        return;
    }
    ConvertExpression(text);
}

void ConvertCondition(LineText& text) {
    if (const WordRow* row = FindWord<&WordRow::loadWord, conditionTable>(text.View())) text.Assign(row->moveWord);
}

}  // namespace vexa::dialect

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

bool Matches(const ExpressionRule& rule, const LineText& text, int p) {
    const char c = text.At(p);
    switch (rule.match) {
        case ExpressionMatch::DigitRun:
            return IsDecimalDigit(c);
        case ExpressionMatch::BaseMark:
            return rule.characters.find(c) != std::string_view::npos && CharacterAt(text, p + 1) == kQuote;
        case ExpressionMatch::CharacterConstant:
        case ExpressionMatch::Symbol:
            return c == rule.characters.front();
    }
    return false;
}

// Applies a rule that matched at p; returns where the scan resumes.
int Apply(const ExpressionRule& rule, LineText& text, int p) {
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
            if (next == '$' && (p == 1 || !IsNameCharacter(text.At(p - 1)))) {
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

}  // namespace

void ConvertExpression(LineText& text) {
    // One scan from left to right over the text as it grows; inserted text is
    // never examined again.
    int p = 1;
    while (p <= text.Length()) {
        const auto rule = std::find_if(std::begin(expressionRules), std::end(expressionRules),
                                       [&](const ExpressionRule& r) { return Matches(r, text, p); });
        p = rule == std::end(expressionRules) ? p + 1 : Apply(*rule, text, p);
    }
}

void ConvertOperand(LineText& text) {
    if (text.Empty()) return;
    if (IsPlainRegister(text.View())) return;
    if (text.Length() >= 4) {
        const std::string_view head = text.View().substr(0, 4);
        for (const RegisterFormRow& row : registerForms) {
            if (head != row.loadForm) continue;
            LineText rest(text.View().substr(4));
            text.Assign(row.moveForm);
            if (row.keepsDisplacement) {
                ConvertExpression(rest);
                text.Append(rest.View());
            }
            return;
        }
    }
    const char first = text.At(1);
    if (text.Length() >= 2 && (first == '#' || first == '$')) {
        LineText rest(text.View().substr(1));
        ConvertExpression(rest);
        text.Clear();
        text.Append(first);
        text.Append(rest.View());
        return;
    }
    ConvertExpression(text);
}

void ConvertCondition(LineText& text) {
    if (const WordRow* row = FindWord<&WordRow::loadWord, conditionTable>(text.View())) text.Assign(row->moveWord);
}

}  // namespace vexa::dialect

// The character classes that the scanner and both translators' conversions
// share: blanks, letters, digits and the characters a name is made of.
#pragma once

namespace vexa {

// A blank is a space or a horizontal tab.
constexpr bool IsBlankCharacter(char ch) { return ch == ' ' || ch == '\t'; }
constexpr char ToUpperCharacter(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }
// Upper-case letters only: the scanner upper-cases what it reads.
constexpr bool IsLetter(char upper) { return upper >= 'A' && upper <= 'Z'; }
constexpr bool IsDecimalDigit(char ch) { return ch >= '0' && ch <= '9'; }
// The characters that continue a name once a letter (or a mark) began it.
constexpr bool IsNamePart(char upper) { return IsLetter(upper) || IsDecimalDigit(upper) || upper == '?' || upper == '_'; }

}  // namespace vexa

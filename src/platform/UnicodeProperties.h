#pragma once

namespace sarvinel {

// Unicode properties that Qt's QChar answers differently from the Unicode
// database (QChar::isNumber says false for Han numerals such as U+4E00).
// A character "is a number" when it has any Numeric_Type.
bool hasNumericType(char32_t c);
// The Alphabetic property.
bool isAlphabetic(char32_t c);
// Letter (L*), mark (M*) or number (N*) category.
bool isLetterMarkOrNumber(char32_t c);

} // namespace sarvinel

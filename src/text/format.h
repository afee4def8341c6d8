#pragma once
// Text formats shared by the screen, the printer and report files.
//
// Free format: a number is preceded by a blank when zero or positive and by "-" when negative, and followed
// by one blank. Single-precision values show at most 7 significant digits, no trailing zeros, no decimal point
// when whole, and no 0 before the point below 1 (a quarter prints as .25). Values whose fixed form would need more
// than 7 digits print in exponent form (1.5E+08, 2.5E-09), which ParseNumber reads back.
// The number text is the free format without its trailing blank.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hopwise {

[[nodiscard]] std::string NumberText(float value);
[[nodiscard]] std::string NumberText(int value);
[[nodiscard]] std::string FreeFormat(float value);
[[nodiscard]] std::string FreeFormat(int value);

// Picture formats such as "##.#", "###", "#####": right-aligned in as many characters as the picture has,
// rounded to the picture's decimals with an exact half going away from zero (324.5 in "####" is 325). A value too
// wide for the picture is printed whole behind a percent sign ("%100.0" in "##.#").
[[nodiscard]] std::string FormatPicture(std::string_view picture, float value);

// Nearest whole number, halves to even (12.5 -> 12, 13.5 -> 14).
[[nodiscard]] float RoundHalfEven(float value);
// floor(value + 0.5).
[[nodiscard]] float RoundHalfUp(float value);

// Reads a numeric answer: optional blanks, an optional sign, digits with an optional point, an optional exponent
// (E or D). An empty or blank text is 0. Anything else, or a value too large for single precision, is refused.
[[nodiscard]] std::optional<float> ParseNumber(std::string_view text);

// The numeric value of a text: its leading decimal number after leading blanks, 0 when it has none. Values beyond
// single precision are held at the largest single-precision magnitude.
[[nodiscard]] float LeadingValue(std::string_view text);

// The next print zone after `column`: the first of the columns 15, 29, 43, 57 and 71 beyond it, or 0 when the
// column is past the last zone (the next zone is then the first of the next line).
[[nodiscard]] int NextPrintZone(int column);

// Trims leading and trailing blanks (and tabs).
[[nodiscard]] std::string TrimBlanks(std::string_view text);
[[nodiscard]] std::string UpperCase(std::string_view text);

}  // namespace hopwise

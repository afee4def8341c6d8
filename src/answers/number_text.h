#pragma once
// The texts of the answers' numbers, dates and CSV fields, the same in every answer and format: a figure as the
// shortest text that reads back as the same single-precision value, so that JSON and CSV hold the same digits.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"

namespace hopwise::answers {

// A figure as the results table shows it: an angle rounded half to even, a signal rounded half up.
[[nodiscard]] float ShownAngle(float degrees);
[[nodiscard]] float ShownSignal(float signalDb);

// The shortest text that reads back as the same float, as std::to_chars writes it (fixed notation unless the
// scientific is shorter: 100000 is "1e+05"); "" when it is not finite.
[[nodiscard]] std::string ShortestText(float value);
// Room enough for any ShortestText.
inline constexpr std::size_t kShortestTextMost = 32;
// ShortestText written at `out`, which has room for kShortestTextMost characters; returns the end of the text.
char* WriteShortestText(char* out, float value);
// The double a finite float's shortest text reads back as, which nlohmann-json writes with the same digits.
[[nodiscard]] double JsonDoubleOf(float value);
// A JSON number with the digits of ShortestText; null when not finite.
[[nodiscard]] nlohmann::ordered_json JsonNumber(float value);
// The text nlohmann-json writes for JsonNumber(value) ("12.0" for a whole number, "null" when not finite; a fraction
// may have more digits than ShortestText, "0.0013823481999999999"), written at `out`, which has room for
// kJsonNumberTextMost characters; returns the end of the text.
inline constexpr std::size_t kJsonNumberTextMost = 32;
char* WriteJsonNumberText(char* out, float value);
// ShortestText as a JSON number's text; "null" when not finite.
[[nodiscard]] std::string JsonNumberText(float value);
// A JSON string's text; invalid UTF-8 has each bad byte replaced by U+FFFD.
[[nodiscard]] std::string JsonStringText(std::string_view text);
// Whether JsonStringText(text) is the text as it is in quotes: printable ASCII without a quote or a backslash.
[[nodiscard]] bool IsBareJsonString(std::string_view text);
// A field of a CSV row: quoted when it holds a comma, a quote or a line end; invalid UTF-8 replaced.
[[nodiscard]] std::string CsvField(std::string_view text);
// Whether CsvField(text) is the text as it is: ASCII without a comma, a quote or a line end.
[[nodiscard]] bool IsBareCsvField(std::string_view text);
// YYYY-MM-DD.
[[nodiscard]] std::string DateText(const api::Date& date);
// A minute taken round the UTC day (1500 is 60, -30 is 1410).
[[nodiscard]] int MinuteOfDay(int minute);
// A minute of the UTC day as "HHMM" (taken round the day: 1500 minutes is "0100").
[[nodiscard]] std::string UtcText(int minuteOfDay);

}  // namespace hopwise::answers

#pragma once
// Texts from outside (names as typed) made safe for formats that must hold UTF-8, and for a terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace hopwise::charts {

// The length of the well-formed UTF-8 sequence at text[i], 0 when the bytes there are not one (a stray
// continuation byte, an overlong form, a surrogate, a sequence cut short).
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// The text with every byte that is not part of a well-formed sequence replaced by `replacement`.
[[nodiscard]] std::string WithValidUtf8(std::string_view text, std::string_view replacement = "\xEF\xBF\xBD");

// The text with what a terminal would act on written out instead: each control character (C0 and DEL) and each
// byte that is not part of a well-formed sequence as \xNN, each C1 control (U+0080..U+009F) as \u00NN. Line
// feeds are kept with `keepLineFeeds`; everything else (backslashes too) stays as it is.
[[nodiscard]] std::string WithVisibleControls(std::string_view text, bool keepLineFeeds = false);

}  // namespace hopwise::charts

#pragma once

// Run-length label of a propagation mode, such as " 2F" or " 1E1F".

#include <string>
#include <string_view>

namespace hopwise {

// The label with one more hop of `letter` ('E', 'F' or 'R'): a new letter opens the group
// "1" + letter; a repeated letter raises the count of the last group (9F becomes 10F, 10F
// becomes 11F). The count is read from the characters before the letter, a blank or a letter
// counting as no digit.
[[nodiscard]] std::string AppendHopToModeLabel(std::string_view label, char letter);
// The same, made in the label itself (which a tracer builds hop by hop).
void AppendHopToModeLabelInPlace(std::string& label, char letter);

}  // namespace hopwise

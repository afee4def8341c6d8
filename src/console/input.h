#pragma once
// Answer input on the console. Every prompt reads one whole line.
// - questionMark: "? " is shown after the prompt text.
// - stayOnLine: after the answer the cursor stays at the end of the typed answer (so a default can be echoed
//   right after it); otherwise the line is ended.
// A refused answer ends the line, prints "Redo from start" on its own line and shows the same prompt again.
#include <string>
#include <string_view>

#include "console/console.h"

namespace hopwise {

struct PromptStyle {
  bool questionMark = false;
  bool stayOnLine = false;
};

inline constexpr PromptStyle kPlainPrompt{false, false};
inline constexpr PromptStyle kQuestionPrompt{true, false};
inline constexpr PromptStyle kStayPrompt{false, true};
inline constexpr PromptStyle kQuestionStayPrompt{true, true};

enum class TextRule {
  kAny,          // any single item
  kNoQuoteMark,  // also refuses a double-quote character (a name that the location file must hold)
};

// A text answer: one item, leading and trailing blanks removed; a quoted answer may hold commas; an unquoted
// comma (more than one item) is refused.
std::string AskText(Console& console, std::string_view prompt, PromptStyle style, TextRule rule = TextRule::kAny);

// A numeric answer; a blank answer reads as 0. Not a number, more than one item, or too large: refused.
float AskNumber(Console& console, std::string_view prompt, PromptStyle style);

// A numeric answer within lowest..highest; a number outside (or not a number) is refused in the same way.
float AskNumberWithin(Console& console, std::string_view prompt, PromptStyle style, float lowest, float highest);

// Refuses an answer as the prompts above do: the line ends and "Redo from start" shows on a line of its own; the
// caller then shows its prompt again.
void RefuseAnswer(Console& console);

// A whole-number answer for a 16-bit integer: a fractional answer is rounded to the nearest whole number (halves
// to even); a value outside -32768..32767 is refused like a non-number.
int AskWhole(Console& console, std::string_view prompt, PromptStyle style);

// A raw answer line read as text that never complains (blanks removed at both ends).
std::string AskLine(Console& console, std::string_view prompt, PromptStyle style);

// Splits an answer into its one text item; false when the answer holds more than one item or is malformed.
bool SingleTextItem(std::string_view answer, std::string& item, bool& quoted);

}  // namespace hopwise

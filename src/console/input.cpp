/*
 * Asks for answers on the console and parses them. The asking functions share one cycle: show the
 * prompt, read a line, then either Accept it and return, or call RefuseAnswer and go round again.
 * AskLine is the exception, as it takes whatever comes. The loops have no limit; an exception from
 * the console's ReadLine is the other way out.
 */
#include "console/input.h"

#include <cmath>
#include <optional>

#include "text/format.h"

namespace hopwise {
namespace {

void ShowPrompt(Console& console, std::string_view prompt, PromptStyle style) {
  console.Write(prompt);
  if (style.questionMark) console.Write("? ");
}

void Accept(Console& console, PromptStyle style) {
  if (!style.stayOnLine) console.EndLine();
}

}  // namespace

// The echoed answer leaves the cursor on its line, so the first line end closes that line.
void RefuseAnswer(Console& console) {
  console.EndLine();
  console.Write("Redo from start");
  console.EndLine();
}

// For example, "a, b" in quotes is one item, while a,b without them is refused and leaves item
// untouched. After a false result, item may hold text that must not be used.
bool SingleTextItem(std::string_view answer, std::string& item, bool& quoted) {
  std::size_t i = 0;
  while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t')) ++i;
  quoted = i < answer.size() && answer[i] == '"';
  if (quoted) {
    const std::size_t close = answer.find('"', i + 1);
    // A missing closing quote is forgiven: the rest of the line is the item, trailing blanks
    // included.
    if (close == std::string_view::npos) {
      item = std::string(answer.substr(i + 1));
      return true;
    }
    item = std::string(answer.substr(i + 1, close - i - 1));
    // Only blanks may follow the closing quote.
    return TrimBlanks(answer.substr(close + 1)).empty();
  }
  if (answer.find(',') != std::string_view::npos) return false;
  item = TrimBlanks(answer);
  return true;
}

std::string AskText(Console& console, std::string_view prompt, PromptStyle style, TextRule rule) {
  for (;;) {
    ShowPrompt(console, prompt, style);
    const std::string answer = console.ReadLine();
    std::string item;
    bool quoted = false;
    bool ok = SingleTextItem(answer, item, quoted);
    // The outer quotes are already gone, so "Bob" in quotes passes and Bo"b is refused.
    if (ok && rule == TextRule::kNoQuoteMark && item.find('"') != std::string::npos) ok = false;
    if (ok) {
      Accept(console, style);
      return item;
    }
    RefuseAnswer(console);
  }
}

float AskNumber(Console& console, std::string_view prompt, PromptStyle style) {
  for (;;) {
    ShowPrompt(console, prompt, style);
    const std::string answer = console.ReadLine();
    // Tests whether there is a value, not the value itself, so 0 is accepted.
    if (const std::optional<float> value = ParseNumber(answer)) {
      Accept(console, style);
      return *value;
    }
    RefuseAnswer(console);
  }
}

float AskNumberWithin(Console& console, std::string_view prompt, PromptStyle style, float lowest, float highest) {
  for (;;) {
    ShowPrompt(console, prompt, style);
    const std::string answer = console.ReadLine();
    if (const std::optional<float> value = ParseNumber(answer); value && *value >= lowest && *value <= highest) {
      Accept(console, style);
      return *value;
    }
    RefuseAnswer(console);
  }
}

int AskWhole(Console& console, std::string_view prompt, PromptStyle style) {
  for (;;) {
    ShowPrompt(console, prompt, style);
    const std::string answer = console.ReadLine();
    if (const std::optional<float> value = ParseNumber(answer)) {
      // Rounding comes before the range test: 32767.4 becomes 32767 and passes, 32767.5 becomes
      // 32768 and is refused. The test also keeps the cast to int within range.
      const float rounded = RoundHalfEven(*value);
      if (rounded >= -32768.0f && rounded <= 32767.0f) {
        Accept(console, style);
        return static_cast<int>(rounded);
      }
    }
    RefuseAnswer(console);
  }
}

std::string AskLine(Console& console, std::string_view prompt, PromptStyle style) {
  ShowPrompt(console, prompt, style);
  const std::string answer = console.ReadLine();
  Accept(console, style);
  return TrimBlanks(answer);
}

}  // namespace hopwise

#include "iono/mode_label.h"

#include <charconv>
#include <cstddef>

namespace hopwise {

namespace {

// Numeric value of one character: a digit gives its value, anything else 0.
int DigitValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The label without its last `count` characters (empty when it is no longer), followed by the
// hop count and the letter.
void ReplaceTail(std::string& label, std::size_t count, int hops, char letter) {
  label.resize(label.size() > count ? label.size() - count : 0);
  char digits[12];
  const auto written = std::to_chars(digits, digits + sizeof digits, hops);
  label.append(digits, written.ptr);
  label.push_back(letter);
}

}  // namespace

void AppendHopToModeLabelInPlace(std::string& label, char letter) {
  if (label.empty() || label.back() != letter) {
    // A new letter opens its own group with the count 1.
    label.push_back('1');
    label.push_back(letter);
    return;
  }
  // The letter repeats the last group's: raise that group's count. The count has two digits
  // when the first character of the last three (of a shorter label: its first character) is a
  // digit 1 to 9.
  const std::size_t leadPos = label.size() >= 3 ? label.size() - 3 : 0;
  const int leadDigit = DigitValue(label[leadPos]);
  if (leadDigit < 1) {
    const char countChar = label.size() >= 2 ? label[label.size() - 2] : ' ';
    if (countChar >= '1' && countChar <= '8') {
      // A one-digit count that stays one digit: only that digit changes.
      label[label.size() - 2] = static_cast<char>(countChar + 1);
      return;
    }
    ReplaceTail(label, 2, DigitValue(countChar) + 1, letter);
    return;
  }
  // The value of the two characters from the lead on (a following letter ends the number).
  const char next = leadPos + 1 < label.size() ? label[leadPos + 1] : ' ';
  const int count = IsDigit(next) ? leadDigit * 10 + DigitValue(next) : leadDigit;
  ReplaceTail(label, 3, count + 1, letter);
}

std::string AppendHopToModeLabel(std::string_view label, char letter) {
  std::string result(label);
  AppendHopToModeLabelInPlace(result, letter);
  return result;
}

}  // namespace hopwise

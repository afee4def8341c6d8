#include "iono/mode_label.h"

#include <cstddef>

namespace hopwise {

namespace {

// Numeric value of one character: a digit gives its value, anything else 0.
int DigitValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The label without its last `count` characters (empty when it is no longer), followed by the
// hop count and the letter.
std::string WithTailReplaced(const std::string& label, std::size_t count, int hops, char letter) {
  std::string result = label.substr(0, label.size() > count ? label.size() - count : 0);
  result.append(std::to_string(hops));
  result.push_back(letter);
  return result;
}

}  // namespace

std::string AppendHopToModeLabel(std::string_view label, char letter) {
  const std::string base(label);
  if (base.empty() || base.back() != letter) {
    // A new letter opens its own group with the count 1.
    std::string result = base;
    result.push_back('1');
    result.push_back(letter);
    return result;
  }
  // The letter repeats the last group's: raise that group's count. The count has two digits
  // when the first character of the last three (of a shorter label: its first character) is a
  // digit 1 to 9.
  const std::size_t leadPos = base.size() >= 3 ? base.size() - 3 : 0;
  const int leadDigit = DigitValue(base[leadPos]);
  if (leadDigit < 1) {
    const char countChar = base.size() >= 2 ? base[base.size() - 2] : ' ';
    return WithTailReplaced(base, 2, DigitValue(countChar) + 1, letter);
  }
  // The value of the two characters from the lead on (a following letter ends the number).
  const char next = leadPos + 1 < base.size() ? base[leadPos + 1] : ' ';
  const int count = IsDigit(next) ? leadDigit * 10 + DigitValue(next) : leadDigit;
  return WithTailReplaced(base, 3, count + 1, letter);
}

}  // namespace hopwise

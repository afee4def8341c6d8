/*
 * Turns numbers into display text and reads typed numbers back. On the way out, both float writers
 * first pass the value through ShownValue, then take decimal digits from std::to_chars and lay
 * them out by hand, so sign, padding and rounding are decided here. On the way in, ParseNumber and
 * LeadingValue share one prefix scanner and one converter and differ in what they do with leftover
 * text and overflow. The functions keep no state between calls.
 */
#include "text/format.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace hopwise {
namespace {

constexpr int kSignificantDigits = 7;

// Every figure the program shows is finite. A build for tests and fuzzing stops at once when one is not, so the
// fault is found where it is made; the program itself shows 0 rather than a meaningless text.
float ShownValue(float value) {
#ifdef HOPWISE_STRICT_NUMBERS
  if (!std::isfinite(value)) std::abort();
#endif
  return std::isfinite(value) ? value : 0.0f;
}

// Length of the longest prefix of text that is a decimal number (sign, digits, point, exponent); 0 when none.
std::size_t NumberPrefixLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      ++digits;
    }
  }
  // A sign or a point alone is no number, while "5." and ".5" both pass because digits on either
  // side of the point count.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      ++j;
      ++expDigits;
    }
    // An exponent letter without digits stays outside the prefix: "5E" has length 1, so
    // ParseNumber refuses it while LeadingValue reads 5.
    if (expDigits > 0) i = j;
  }
  return i;
}

// Converts a validated number text to float; nullopt when it exceeds single precision.
std::optional<float> ConvertNumber(std::string_view text) {
  // The copy gives strtod the terminating null a string_view may lack, and lets a D exponent
  // become the E that strtod understands.
  std::string s(text);
  for (char& c : s) {
    if (c == 'd' || c == 'D') c = 'E';
  }
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(s.c_str(), &end);
  // The range is tested in double, before the cast, because converting a double beyond the float
  // range is undefined.
  if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

}  // namespace

// The texts here are built by appending, not as `"." + text`: GCC 12 at -O3 takes that insert in front for an
// overlapping copy (-Wrestrict) that it is not.
std::string NumberText(float value) {
  value = ShownValue(value);
  // Negative zero compares equal to 0 as well, so it never shows a minus sign.
  if (value == 0.0f) return " 0";
  const std::string sign = value < 0.0f ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(value));
  // Round to 7 significant digits: d.dddddde+XX.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kSignificantDigits - 1);
  std::string sci(buf, res.ptr);
  const std::size_t ePos = sci.find('e');
  // Drops the point: 1.5E+08 arrives as "1.500000e+08" and becomes "1500000", then "15" once the
  // trailing zeros go, with exponent 8.
  std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);
  const int exponent = std::atoi(sci.c_str() + ePos + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  bool fixed = false;
  if (exponent >= 0) {
    fixed = exponent < kSignificantDigits;
  } else {
    // Below 1, the zeros after the point count as digits too: 0.00025 needs 3 + 2 = 5 and prints
    // as .00025, while 2.5E-09 needs 8 + 2 = 10 and takes the exponent form.
    fixed = (-exponent - 1) + count <= kSignificantDigits;
  }
  std::string body;
  if (fixed) {
    if (exponent >= 0) {
      const int intDigits = exponent + 1;
      if (count <= intDigits) {
        // Puts back whole-number zeros stripped above: 1500 has digits "15" and four integer
        // places, so two zeros follow.
        body = digits + std::string(static_cast<std::size_t>(intDigits - count), '0');
      } else {
        body = digits.substr(0, static_cast<std::size_t>(intDigits)) + "." +
               digits.substr(static_cast<std::size_t>(intDigits));
      }
    } else {
      body = ".";
      body.append(static_cast<std::size_t>(-exponent - 1), '0');
      body += digits;
    }
  } else {
    body = digits.substr(0, 1);
    if (count > 1) {
      body += '.';
      body.append(digits, 1);
    }
    const int absExp = exponent < 0 ? -exponent : exponent;
    body += exponent < 0 ? "E-" : "E+";
    if (absExp < 10) body += "0";
    body += std::to_string(absExp);
  }
  return sign + body;
}

std::string NumberText(int value) {
  std::string text(1, value < 0 ? '-' : ' ');
  // Widened before negating, since the lowest int has no positive counterpart in int.
  text += std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
  return text;
}

std::string FreeFormat(float value) { return NumberText(value) + " "; }
std::string FreeFormat(int value) { return NumberText(value) + " "; }

std::string FormatPicture(std::string_view picture, float value) {
  value = ShownValue(value);
  const std::size_t point = picture.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(picture.size() - point - 1);
  const bool negative = value < 0.0f;
  // Exact decimal expansion of the single-precision value, then a decimal rounding with halves away from zero.
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(value)), std::chars_format::fixed, 120);
  std::string exact(buf, res.ptr);
  const std::size_t dot = exact.find('.');
  std::string intPart = exact.substr(0, dot);
  std::string frac = exact.substr(dot + 1);
  std::string kept = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
  // The first dropped digit alone decides, as an exact half starts with 5. The expansion has 120
  // decimals, so the picture must ask for fewer.
  if (frac[static_cast<std::size_t>(decimals)] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0) {
      if (kept[static_cast<std::size_t>(i)] == '9') {
        kept[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++kept[static_cast<std::size_t>(i)];
        break;
      }
    }
    // The carry ran through every digit: 99.96 in "##.#" keeps "999", turns to "000" and becomes
    // "1000", which is split below as 100 and 0.
    if (i < 0) kept.insert(kept.begin(), '1');
  }
  std::string whole = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  std::string fraction = kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  while (whole.size() > 1 && whole.front() == '0') whole.erase(whole.begin());
  // Tested after rounding, so -0.04 in "##.#" shows 0.0 without a minus sign.
  const bool isZero =
      whole.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
  std::string text = (negative && !isZero ? "-" : "") + whole;
  if (decimals > 0) text += "." + fraction;
  if (text.size() > picture.size()) return "%" + text;
  return std::string(picture.size() - text.size(), ' ') + text;
}

// nearbyint follows the current floating-point rounding mode; halves go to even under the default
// one.
float RoundHalfEven(float value) { return std::nearbyint(value); }
// Negative halves move up too: -2.5 gives -2, whereas FormatPicture rounds it to -3.
float RoundHalfUp(float value) { return std::floor(value + 0.5f); }

std::optional<float> ParseNumber(std::string_view text) {
  const std::string trimmed = TrimBlanks(text);
  if (trimmed.empty()) return 0.0f;
  const std::size_t length = NumberPrefixLength(trimmed);
  // The number must fill the whole trimmed text, so "12 km" is refused here although LeadingValue
  // reads 12 from it.
  if (length == 0 || length != trimmed.size()) return std::nullopt;
  return ConvertNumber(trimmed);
}

float LeadingValue(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  const std::string_view rest = text.substr(start);
  const std::size_t length = NumberPrefixLength(rest);
  if (length == 0) return 0.0f;
  const auto value = ConvertNumber(rest.substr(0, length));
  if (value) return *value;
  // The prefix is already known to be a number, so only overflow leads here; its first character
  // gives the sign of the limit.
  return rest.front() == '-' ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

int NextPrintZone(int column) {
  for (const int zone : {15, 29, 43, 57, 71}) {
    // Strictly beyond: column 15 moves on to 29, and column 71 already gives 0.
    if (zone > column) return zone;
  }
  return 0;
}

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only the letters a to z change, whatever the locale; other bytes pass through as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace hopwise

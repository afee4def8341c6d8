#include "answers/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charts/utf8_text.h"

namespace hopwise::answers {
namespace {

constexpr int kMinutesPerDay = 1440;

// Whole floats below 2^24 are every integer there, so the shortest text of one is its digits; larger ones, and
// fractions below kLeastFractionShort (whose bounds would need powers of ten past 10^18), go to std::to_chars.
// tools/shortest_text checks the texts against std::to_chars's over every float.
constexpr float kWholeLimit = 16777216.0f;  // 2^24
constexpr float kLeastFractionShort = 0x1p-30f;
constexpr std::uint32_t kFloatMantissaBits = 23;
constexpr std::uint32_t kFloatMantissaMask = (1u << kFloatMantissaBits) - 1u;
constexpr int kFloatExponentBias = 150;  // biased exponent less this is the power of two of the integer mantissa

__extension__ typedef unsigned __int128 Wide;

// 10^0 to 10^18.
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1u;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10u;
  }
  return powers;
}();

constexpr int kNoPoint = 32;

// "00" to "99", two characters each.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The number of decimal digits of n (1 for 0): about log10 of its highest bit, corrected by one comparison.
int DigitCount(std::uint32_t n) {
  const int estimate = std::bit_width(n | 1u) * 1233 >> 12;
  return std::max(1, estimate + (n >= kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0));
}

// The `count` (at most 10) decimal digits of n at `out`, with a point after the first `point` of them when
// point < count. The digits are made in a buffer and moved by fixed 16-character copies, so up to 17 characters
// past the text's end are overwritten.
char* Digits(char* out, std::uint32_t n, int count, int point) {
  char digits[32] = {};
  char* at = digits + 16;
  while (n >= 100u) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2u * (n % 100u)], 2);
    n /= 100u;
  }
  if (n >= 10u) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[2u * n], 2);
  } else {
    *--at = static_cast<char>('0' + n);
  }
  std::memcpy(out, at, 16);
  if (point >= count) return out + count;
  out[point] = '.';
  std::memcpy(out + point + 1, at + point, 16);
  return out + count + 1;
}

// digits * 10^exponent laid out as std::to_chars lays out its shortest text: fixed notation unless scientific
// ("d.ddde+XX") is strictly shorter. `digits` has no trailing zero (or is 0) and |exponent| keeps the scientific
// exponent to two digits.
char* Laid(char* out, std::uint32_t digits, int exponent) {
  const int count = DigitCount(digits);
  const int scientificExponent = exponent + count - 1;
  const int scientificLength = count + (count > 1 ? 1 : 0) + 4;
  int fixedLength = 0;
  if (exponent >= 0) {
    fixedLength = count + exponent;
  } else if (scientificExponent >= 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = count + 1 - scientificExponent;
  }
  if (fixedLength <= scientificLength) {
    if (exponent >= 0) {
      out = Digits(out, digits, count, kNoPoint);
      for (int i = 0; i < exponent; ++i) *out++ = '0';
      return out;
    }
    if (scientificExponent >= 0) return Digits(out, digits, count, scientificExponent + 1);
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > scientificExponent; --i) *out++ = '0';
    return Digits(out, digits, count, kNoPoint);
  }
  out = Digits(out, digits, count, 1);
  *out++ = 'e';
  *out++ = scientificExponent < 0 ? '-' : '+';
  const int magnitude = std::abs(scientificExponent);
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// A whole number below 2^24: its digits less their trailing zeros, which every shorter text would change (floats
// there are at most 1 apart, and a text with fewer digits is a multiple of a larger power of ten).
char* WholeText(char* out, std::uint32_t whole) {
  // Below 100000 no scientific text is shorter than the digits.
  if (whole < 100000u) return Digits(out, whole, DigitCount(whole), kNoPoint);
  int exponent = 0;
  while (whole != 0u && whole % 10u == 0u) {
    whole /= 10u;
    ++exponent;
  }
  return Laid(out, whole, exponent);
}

// A fraction from kLeastFractionShort up to 2^23, not whole, as the shortest digits d * 10^-p inside the interval
// of the reals that read back as the value (the half-way points to its neighbours included when its mantissa is
// even, as reading rounds half to even), the nearest to the value of those, ties to even. Every bound is held
// exactly in units of a quarter of the value's last place: value = 4m, the bounds 4m +- 2 (4m - 1 below a power of
// two, where the float beneath is half as far). A decimal d * 10^-p is inside when low * 10^p <= d * 2^shift <=
// high * 10^p, with shift = 2 - (the power of two of the last place).
char* FractionText(char* out, float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t mantissa = (bits & kFloatMantissaMask) | (1u << kFloatMantissaBits);
  const int lastPlace = static_cast<int>(bits >> kFloatMantissaBits) - kFloatExponentBias;  // between -53 and -1
  const int shift = 2 - lastPlace;
  const std::uint64_t middle = 4ull * mantissa;
  const std::uint64_t high = middle + 2u;
  const std::uint64_t low = (bits & kFloatMantissaMask) == 0u ? middle - 1u : middle - 2u;
  const bool boundsRead = mantissa % 2u == 0u;
  const Wide lowPart = (Wide{1} << shift) - 1u;
  // Decimals 10^-p apart with 10^-p <= half a last place, less than the interval's width, always have one inside:
  // p = -floor(log10(2^(lastPlace - 1))), the logarithm as Ryu's (x * 78913) >> 18, floored for negative x too.
  int places = -((lastPlace - 1) * 78913 >> 18);
  const Wide scaledLow = Wide{low} * kPowersOfTen[static_cast<std::size_t>(places)];
  const Wide scaledHigh = Wide{high} * kPowersOfTen[static_cast<std::size_t>(places)];
  std::uint64_t least = static_cast<std::uint64_t>(scaledLow >> shift);
  if ((scaledLow & lowPart) != 0u || !boundsRead) ++least;
  std::uint64_t most = static_cast<std::uint64_t>(scaledHigh >> shift);
  if ((scaledHigh & lowPart) == 0u && !boundsRead) --most;
  // Fewer digits while a multiple of ten is still inside.
  while (places > 1 && (least + 9u) / 10u <= most / 10u) {
    least = (least + 9u) / 10u;
    most /= 10u;
    --places;
  }
  const Wide scaledMiddle = Wide{middle} * kPowersOfTen[static_cast<std::size_t>(places)];
  std::uint64_t nearest = static_cast<std::uint64_t>(scaledMiddle >> shift);
  const Wide rest = scaledMiddle & lowPart;
  const Wide half = Wide{1} << (shift - 1);
  if (rest > half || (rest == half && nearest % 2u == 1u)) ++nearest;
  if (nearest < least) nearest = least;
  if (nearest > most) nearest = most;
  return Laid(out, static_cast<std::uint32_t>(nearest), -places);
}

}  // namespace

float ShownAngle(float degrees) { return std::nearbyint(degrees); }

float ShownSignal(float signalDb) { return std::floor(signalDb + 0.5f); }

char* WriteShortestText(char* out, float value) {
  if (!std::isfinite(value)) return out;
  const float magnitude = std::fabs(value);
  if (magnitude < kWholeLimit) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      if (std::signbit(value)) *out++ = '-';
      return WholeText(out, whole);
    }
    if (magnitude >= kLeastFractionShort) {
      if (std::signbit(value)) *out++ = '-';
      return FractionText(out, magnitude);
    }
  }
  return std::to_chars(out, out + kShortestTextMost, value).ptr;
}

std::string ShortestText(float value) {
  char buffer[kShortestTextMost];
  return std::string(buffer, WriteShortestText(buffer, value));
}

double JsonDoubleOf(float value) {
  // The double the shortest text reads back as: nlohmann-json writes that double with the same digits. The text
  // stays in a buffer of its own (ShortestText's digits, without a string made of them).
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double number = 0.0;
  std::from_chars(buffer, written.ptr, number);
  return number;
}

char* WriteJsonNumberText(char* out, float value) {
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  // A whole float below 2^24 reads back as the very same double, which nlohmann-json writes as its digits and ".0"
  // (its digit generation stops at the first digit past which nothing is left). Any other float goes the long way:
  // for fractions nlohmann-json's digits of the double are now and then longer than the float's shortest text.
  const float magnitude = std::fabs(value);
  if (magnitude < kWholeLimit) {
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      if (std::signbit(value)) *out++ = '-';
      out = Digits(out, whole, DigitCount(whole), kNoPoint);
      *out++ = '.';
      *out++ = '0';
      return out;
    }
  }
  return nlohmann::detail::to_chars(out, out + kJsonNumberTextMost, JsonDoubleOf(value));
}

nlohmann::ordered_json JsonNumber(float value) {
  if (!std::isfinite(value)) return nullptr;
  return JsonDoubleOf(value);
}

std::string JsonNumberText(float value) { return std::isfinite(value) ? ShortestText(value) : std::string("null"); }

bool IsBareJsonString(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

std::string JsonStringText(std::string_view text) {
  if (IsBareJsonString(text)) return "\"" + std::string(text) + "\"";
  return nlohmann::ordered_json(std::string(text))
      .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool IsBareCsvField(std::string_view text) {
  // ASCII is valid UTF-8 as it is.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80u && c != ',' && c != '"' && c != '\n' && c != '\r';
  });
}

std::string CsvField(std::string_view text) {
  if (IsBareCsvField(text)) return std::string(text);
  const std::string valid = charts::WithValidUtf8(text);
  if (valid.find_first_of(",\"\n\r") == std::string::npos) return valid;
  std::string out = "\"";
  for (const char c : valid) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string DateText(const api::Date& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

int MinuteOfDay(int minute) { return ((minute % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay; }

std::string UtcText(int minuteOfDay) {
  const int minute = MinuteOfDay(minuteOfDay);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", minute / 60, minute % 60);
  return text;
}

}  // namespace hopwise::answers

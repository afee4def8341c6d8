#include "answers/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "charts/utf8_text.h"

namespace hopwise::answers {
namespace {

constexpr int kMinutesPerDay = 1440;

}  // namespace

float ShownAngle(float degrees) { return std::nearbyint(degrees); }

float ShownSignal(float signalDb) { return std::floor(signalDb + 0.5f); }

std::string ShortestText(float value) {
  if (!std::isfinite(value)) return "";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

nlohmann::ordered_json JsonNumber(float value) {
  if (!std::isfinite(value)) return nullptr;
  // The double the shortest text reads back as: nlohmann-json writes that double with the same digits. The text
  // stays in a buffer of its own (ShortestText's digits, without a string made of them).
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double number = 0.0;
  std::from_chars(buffer, written.ptr, number);
  return number;
}

std::string JsonNumberText(float value) { return std::isfinite(value) ? ShortestText(value) : std::string("null"); }

std::string JsonStringText(std::string_view text) {
  return nlohmann::ordered_json(std::string(text))
      .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string CsvField(std::string_view text) {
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

#include "iono/s_meter.h"

#include <algorithm>
#include <cmath>

namespace hopwise {
namespace {

constexpr float kLowestSUnit = 1.0f;
constexpr float kS9 = 9.0f;
// Above S9+60 the figure is still a number, but the scale's text stops growing past any meter's end.
constexpr float kHighestStepAboveS9 = 90.0f;

// "S" and the figure after it, appended rather than `"S" + figure`: GCC 12 at -O3 takes that insert for an
// overlapping copy (-Wrestrict) that it is not.
std::string SText(const std::string& figure) {
  std::string text;
  text.reserve(1 + figure.size());
  text += 'S';
  text += figure;
  return text;
}

}  // namespace

SMeterReading SMeterFromSignal(float signalDbOverHalfMicrovolt) {
  SMeterReading reading;
  if (!std::isfinite(signalDbOverHalfMicrovolt)) return reading;
  reading.dbOverS9 = signalDbOverHalfMicrovolt - kS9DbOverHalfMicrovolt;
  if (reading.dbOverS9 < 0.0f) {
    const float unit = std::max(kLowestSUnit, std::floor(kS9 + reading.dbOverS9 / kDbPerSUnit));
    reading.text = SText(std::to_string(static_cast<int>(unit)));
    return reading;
  }
  const float steps =
      std::min(std::floor(reading.dbOverS9 / kDbPerStepAboveS9) * kDbPerStepAboveS9, kHighestStepAboveS9);
  reading.text = SText(steps > 0.0f ? "9+" + std::to_string(static_cast<int>(steps)) : "9");
  return reading;
}

}  // namespace hopwise

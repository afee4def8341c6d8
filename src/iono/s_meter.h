#pragma once
// The received signal as an S-meter reads it: S9 is 50 microvolts at the receiver input, 40 dB over 0.5
// microvolt; each S-unit below it is 6 dB; above S9 the scale counts dB in steps of ten ("S9+10", "S9+20", ...).
#include <string>

namespace hopwise {

inline constexpr float kS9DbOverHalfMicrovolt = 40.0f;
inline constexpr float kDbPerSUnit = 6.0f;
inline constexpr float kDbPerStepAboveS9 = 10.0f;

struct SMeterReading {
  std::string text;       // "S1" .. "S9", "S9+10", ...; the mark the signal has reached, S1 at the least
  float dbOverS9 = 0.0f;  // the signal less 40 dB (negative below S9)
};

// The reading of a signal in dB over 0.5 microvolt. A signal that is not finite gives an empty text and 0 dB.
[[nodiscard]] SMeterReading SMeterFromSignal(float signalDbOverHalfMicrovolt);

}  // namespace hopwise

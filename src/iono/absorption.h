#pragma once

// Absorption of the lower ionosphere and the losses charged to a mode for E-layer refraction.

namespace hopwise {

// Loss returned by EAbsorption when its frequency term has no value (a frequency of exactly
// -0.6 MHz): far above any absorption, so the mode's signal becomes unusable.
inline constexpr float kUnusableAbsorptionDb = 999.0f;

// Absorption in dB of one passage through the absorbing region: month 1..12 (the integer
// month), ratio f / E MUF at the crossing, latitude north positive, frequency and foE in MHz,
// elevation in degrees. Winter raises it by 1.2 or 1.5 at middle latitudes (40 to 70 degrees,
// bounds included) of the winter hemisphere.
[[nodiscard]] float EAbsorption(int month, float ratio, float latitudeDeg, float frequencyMhz, float foEMhz,
                                float elevationDeg);
// The same with the secant at the E-layer height for that elevation given (ESecant).
[[nodiscard]] float EAbsorptionWithSecant(int month, float ratio, float latitudeDeg, float frequencyMhz, float foEMhz,
                                          float secant);

// Loss in dB for E-layer refraction at the two ends of a mode, from the refraction angles at
// the transmitter and receiver ends (degrees, 0 or more) on frequencyMhz. Either scaled angle
// beyond 80 degrees (on either side of 0) gives 100 dB.
[[nodiscard]] float ERefractionLoss(float frequencyMhz, float txEndAngleDeg, float rxEndAngleDeg);

// A mode's days (0..30) reduced for its total loss in dB (halved for every 12 dB once the loss
// is above 6 dB) and halved again when either end angle shows E-layer refraction (sum above 0).
[[nodiscard]] float ReduceDaysForLoss(float days, float totalLossDb, float txEndAngleDeg, float rxEndAngleDeg);

}  // namespace hopwise

#pragma once

// Whether a signal can be read through the noise: the signal-to-noise ratio of a mode and the share of the days
// on which it reaches what the mode needs.
//
//   signal power   S = signal (dB over 0.5 microvolt across 50 ohms) - 143.0 dBW
//   noise power    N = Fa - 204 + 10 log10(b) dBW in a bandwidth of b Hz
//   SNR            S - N in the reference bandwidth of 2500 Hz (the figure operators quote for the digital modes
//                  and SSB), and S - N in 1 Hz (dB-Hz)
// On the days a mode is open its SNR still varies from day to day with the signal and with the noise. The signal's
// deciles are taken 5 dB above and 8 dB below its median (the fading allowances commonly used for HF circuit
// reliability), the noise's from its own deciles; the SNR's upper decile then lies sqrt(DuS^2 + DlN^2) above its
// median and its lower decile sqrt(DlS^2 + DuN^2) below. The share of the days on which the SNR reaches the
// required figure follows a normal distribution scaled on the lower half when the median is at or above the
// requirement and on the upper half when it is below. The readable % days is the mode's % days times that share.

#include <optional>
#include <span>
#include <string_view>

#include "hopwise/bounds.h"
#include "noise/radio_noise.h"

namespace hopwise {

using api::kReferenceBandwidthHz;
inline constexpr float kSignalPowerOffsetDbw = -143.0f;  // dBW of 0 dB over 0.5 microvolt across 50 ohms
inline constexpr float kSignalUpperDecileDb = 5.0f;
inline constexpr float kSignalLowerDecileDb = 8.0f;

// The range a required SNR may be given in: api::kLowestRequiredSnrDb..api::kHighestRequiredSnrDb.

// An operating mode and the SNR (dB in 2500 Hz) at which it is usable (values.h).
using api::OperatingMode;

// The modes known by name, weakest-signal first.
[[nodiscard]] std::span<const OperatingMode> OperatingModes();

// The mode of a name as the operator types it (lower case: "ft8", "ssb", ...); nullopt for any other.
[[nodiscard]] std::optional<OperatingMode> OperatingModeNamed(std::string_view name);

// Whether a required SNR lies in -50..60 dB (NaN does not).
[[nodiscard]] bool IsRequiredSnr(float requiredSnrDb);

// The names of the noise environments as typed: "city", "residential", "rural", "quiet".
[[nodiscard]] std::string_view NoiseEnvironmentName(NoiseEnvironment environment);
[[nodiscard]] std::optional<NoiseEnvironment> NoiseEnvironmentNamed(std::string_view name);

// What a mode makes of one prediction (the library's record of it).
using api::Readability;

// The share (0..1) of the days on which an SNR with median snrDb and the given decile deviations (dB above and
// below the median, zero or more) reaches requiredSnrDb. Exactly at the requirement it is one half; with no spread
// on the side that matters it is 1 or 0.
[[nodiscard]] float ShareReaching(float snrDb, float requiredSnrDb, float upperDecileDb, float lowerDecileDb);

// The readability of a signal (dB over 0.5 microvolt; kNoModeDb or less is no signal) open on daysPercent
// (0..100) of the days, through noise, for a mode needing requiredSnrDb.
[[nodiscard]] Readability ReadabilityOf(float signalDb, float daysPercent, const NoiseFigure& noise,
                                        float requiredSnrDb);

}  // namespace hopwise

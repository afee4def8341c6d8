#pragma once

// Radio noise at a receiving site: the external noise factor Fa (dB above kT0b, the thermal noise of 288 K) of
// the three sources that dominate at HF, each as a median over the days of a month with the deviations of its
// upper and lower deciles, and their sum.
//
//   man-made noise   Fam = c - d log10(f), by the surroundings of the receiver:
//                        city        c = 76.8  d = 27.7   upper decile 11.0 dB  lower decile 6.7 dB
//                        residential c = 72.5  d = 27.7                10.6                5.3
//                        rural       c = 67.2  d = 27.7                 9.2                4.6
//                        quiet rural c = 53.6  d = 28.6     (taken with the rural deciles)
//   galactic noise   Fam = 52.0 - 23.0 log10(f), deciles 2 dB either side. It is counted at every frequency: the
//                    ionosphere overhead screens it below its critical frequency, so this errs on the noisy side
//                    at night on the lower bands, where atmospheric and man-made noise are far stronger anyway.
//   atmospheric noise (lightning, near and far) from the numerical world maps of its 1 MHz median for each
//                    season and 4-hour block of local time, carried to the frequency by the maps' own frequency
//                    terms, with the deciles and their spreads as polynomials in frequency.
// The figures and coefficients are those of Recommendation ITU-R P.372 (the tables of man-made and galactic noise,
// the atmospheric noise data of its figures). The sum combines the components as log-normal powers by matching
// the mean and the variance of their total (once with the upper deviations, once with the lower).
//
// Positions follow geo/: latitude north positive, longitude WEST positive.

#include <span>

#include "hopwise/values.h"

namespace hopwise {

// Where the receiver is, for its man-made noise (values.h).
using api::NoiseEnvironment;

// A noise factor and its spread over the days of the month (values.h).
using api::NoiseFigure;

// The noise at a receiver, each component and their total.
struct ReceiverNoise {
  NoiseFigure atmospheric;
  NoiseFigure manMade;
  NoiseFigure galactic;
  NoiseFigure total;
};

// Where, when and at what frequency the noise is wanted.
struct NoiseQuery {
  int month = 1;              // 1..12
  float utcHour = 0.0f;       // 0..24
  float latitudeDeg = 0.0f;   // north positive
  float longitudeDeg = 0.0f;  // west positive
  float frequencyMhz = 0.0f;
  NoiseEnvironment environment = NoiseEnvironment::kResidential;
};

// The lowest and highest frequencies the atmospheric data cover, and the highest for which the man-made and
// galactic lines hold; a frequency outside is taken at the nearer end (above 30 MHz atmospheric noise is far
// below the others anyway).
inline constexpr float kLowestNoiseFrequencyMhz = 0.01f;
inline constexpr float kHighestNoiseFrequencyMhz = 30.0f;
inline constexpr float kHighestLineFrequencyMhz = 250.0f;

// Man-made noise of the surroundings at frequencyMhz (taken within 0.01..250 MHz).
[[nodiscard]] NoiseFigure ManMadeNoise(NoiseEnvironment environment, float frequencyMhz);

// Galactic noise at frequencyMhz (taken within 0.01..250 MHz).
[[nodiscard]] NoiseFigure GalacticNoise(float frequencyMhz);

// The 1 MHz median of atmospheric noise (dB above kT0b) at a place, for a month 1..12 and a local time in hours
// (any value; it is brought into 0..24 and picks its 4-hour block).
[[nodiscard]] float AtmosphericNoiseAt1Mhz(int month, float localHour, float latitudeDeg, float longitudeDeg);

// Atmospheric noise at a place, month and local time, at frequencyMhz (taken within the covered range).
[[nodiscard]] NoiseFigure AtmosphericNoise(int month, float localHour, float latitudeDeg, float longitudeDeg,
                                           float frequencyMhz);

// The total of several noise components: the median and deciles of the sum of their powers, each at least that of
// the strongest component in it. No components give a median of 0 dB with no spread.
[[nodiscard]] NoiseFigure CombinedNoise(std::span<const NoiseFigure> components);

// The noise at a receiver: its local time is the UTC hour less the west longitude over 15 degrees an hour. A month
// outside 1..12 is brought into it; a frequency that is not finite or not above zero gives the noise at the lowest
// covered frequency.
[[nodiscard]] ReceiverNoise NoiseAtReceiver(const NoiseQuery& query);

// The noise power in watts as dBW in a bandwidth of bandwidthHz for a noise factor of faDb: Fa - 204 + 10 log10(b).
[[nodiscard]] float NoisePowerDbw(float faDb, float bandwidthHz);

}  // namespace hopwise

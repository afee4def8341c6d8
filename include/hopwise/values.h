#pragma once
// The small values the library shares with the models beneath it, so that neither copies them into the other:
// the way round the great circle, the prediction method and the modes it records, the solar activity, a grey-line
// opening's minutes, one hop of the per-hop MUF listing, a chart's caption, the noise environment, a noise figure
// and an operating mode. Included by hopwise.h; nothing here needs more than the language and its library.
#include <string>
#include <string_view>

namespace hopwise::api {

// The short way round the great circle, or the long way round the other side.
enum class PathDirection { kShort, kLong };

// Ray tracing; the zone method (long paths only); the zone method with skewed paths near the ends.
enum class Method { kRay, kZone, kZoneSkewed };
// The best mode of every time step, or every mode found (ray tracing; the zone method finds one per step).
enum class Modes { kBest, kAll };

// Solar activity as a consistent pair; make it from either figure (the conversions are the ionosphere model's).
struct SolarActivity {
  float sunspotNumber = 0.0f;  // smoothed sunspot number
  float fluxSfu = 0.0f;        // 10.7 cm solar flux, solar flux units

  [[nodiscard]] static SolarActivity FromSunspotNumber(float sunspotNumber);
  [[nodiscard]] static SolarActivity FromFlux(float fluxSfu);
};

// A possible grey-line opening in minutes of the UTC day; the end may pass 1440 (it runs into the next day).
struct MinuteWindow {
  int startMinute = 0;
  int endMinute = 0;
};

// One hop of the per-hop MUF listing, at its midpoint.
struct HopMuf {
  float hopNumber = 0.0f;   // 1, 2, ...
  float distanceKm = 0.0f;  // of the hop's midpoint from the transmitter
  float f2MufMhz = 0.0f;
  float f2HeightKm = 0.0f;
  float eMufMhz = 0.0f;
};

// The two caption lines of a chart of the path: "VICTORIA TO LONDON, SHORT PATH, 7622 KM" (names as given) and
// "21 JUN 1990, SUNSPOT NUMBER 105, SOLAR FLUX 150".
struct ChartCaption {
  std::string pathLine;
  std::string dateLine;
};

// Where the receiver is, for its man-made noise.
enum class NoiseEnvironment { kCity, kResidential, kRural, kQuiet };

// A noise factor and its spread over the days of the month: the median in dB above kT0b, and how far above the
// median the upper decile lies and how far below it the lower decile lies (both dB, zero or more).
struct NoiseFigure {
  float medianDb = 0.0f;
  float upperDecileDb = 0.0f;
  float lowerDecileDb = 0.0f;
};

// An operating mode by name ("wspr", "ft8", "ft4", "cw", "psk31", "rtty", "ssb", "am") and its required SNR, dB
// in 2500 Hz.
struct OperatingMode {
  std::string_view name;
  float requiredSnrDb = 0.0f;
};

// What a mode makes of one result: the noise power in the reference bandwidth, the SNR there and in 1 Hz, the
// requirement and the readable % days. hasSignal is false where there is no usable signal (the row shows no values,
// or its signal is not a number); then the SNRs are 0 and the readable % days is 0.
struct Readability {
  bool hasSignal = false;
  float noiseDbw = 0.0f;
  float snrDb = 0.0f;
  float snrDbHz = 0.0f;
  float requiredSnrDb = 0.0f;
  float readablePercent = 0.0f;  // 0..100
};

}  // namespace hopwise::api

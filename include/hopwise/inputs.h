#pragma once
// What a person types, read once for every front end: numbers, places, dates, bands, hours and choices, with the
// ranges and defaults of the figures. Each reader is given the field it reads (a stable name, as InvalidInput's
// Field()) and throws InvalidInput with that field and a reason ("'1D1' is not a number"); a front end turns the
// field into its own word (an option, a query parameter, a station file key). Pure functions, safe from any thread.
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "hopwise/hopwise.h"

namespace hopwise::api {

// The range of a typed figure. A refusal shows it from its figures: "0..1000", "-24..23 UTC", "0 m or more",
// "above 0, at most 1000 MHz", "a whole number 1..1000", "0..10000 kW, 0 for the default".
struct FigureRange {
  float lowest = 0.0f;
  float highest = 0.0f;      // kUnbounded: no highest
  bool aboveLowest = false;  // the lowest itself is refused
  std::string_view unit;     // after the figures ("MHz"), or before them with a trailing blank ("UTC hours ")
  std::string_view wholeOf;  // not empty: the figure is a whole number of these ("hops")
  std::string_view note;     // after the range (", 0 for the default")
};

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();
inline constexpr FigureRange kSunspotNumberRange{kLeastTypedSunspotNumber, kMostSunspotNumber, false, "", "", ""};
inline constexpr FigureRange kFluxRange{kLeastFluxSfu, kUnbounded, false, "", "", ", the flux of no sunspots"};
inline constexpr FigureRange kFrequencyRange{0.0f, kHighestFrequencyMhz, true, "MHz", "", ""};
inline constexpr FigureRange kPowerRange{0.0f, kMostPowerKw, false, "kW", "", ", 0 for the default"};
inline constexpr FigureRange kAntennaHeightRange{kLowestAntennaHeightM, kUnbounded, false, "m", "", ""};
inline constexpr FigureRange kAntennaGainRange{kLowestAntennaGainDbd, kHighestAntennaGainDbd, false, "dBd", "", ""};
inline constexpr FigureRange kElevationRange{0.0f, kMostElevationDeg, false, "degrees", "", ""};
inline constexpr FigureRange kTimeRange{0.0f, kLatestTimeUtc, false, "UTC hours ", "", ""};
inline constexpr FigureRange kStartHourRange{kEarliestStartHourUtc, kLatestStartHourUtc, false, "UTC", "", ""};
inline constexpr FigureRange kEndHourRange{kEarliestStartHourUtc, kLatestEndHourUtc, false, "UTC", "", ""};
inline constexpr FigureRange kStepRange{kSmallestStepHours, kLongestStepHours, false, "hours", "", ""};
inline constexpr FigureRange kHopCountRange{1.0f, kMostListedHops, false, "", "hops", ""};
inline constexpr FigureRange kRequiredSnrRange{kLowestRequiredSnrDb, kHighestRequiredSnrDb, false, "dB", "", ""};

// A figure of a bound or a default as the refusals and the help show it: the shortest text that reads back as
// the same float ("63.7", "-24", "1000").
[[nodiscard]] std::string FigureText(float value);
// How a refusal shows a range (see FigureRange).
[[nodiscard]] std::string RangeText(const FigureRange& range);
// The amateur bands' names as a person types them: "160m, 80m, ... 12m or 10m".
[[nodiscard]] std::string BandNamesText();

// A number as typed: decimal, with an optional sign and exponent, blanks around it allowed; no "inf", "nan",
// hexadecimal or the dialogue's "1D1" forms. nullopt when the text is not one number; +-infinity when it is a
// number beyond the range of a float.
[[nodiscard]] std::optional<float> NumberOfText(std::string_view text);

// A number: "'x' is not a number".
[[nodiscard]] float ReadNumber(std::string_view field, std::string_view text);
// A number within its range: "'-1' is out of range (0..1000)", "'2.5' is not a whole number of hops".
[[nodiscard]] float ReadFigure(std::string_view field, std::string_view text, const FigureRange& range);
// A flux of 0 or more whose sunspot number is within kMostSunspotNumber.
[[nodiscard]] float ReadFlux(std::string_view field, std::string_view text);
// A whole UTC hour 0..kLastHourUtc: "the hours are whole UTC hours 0..23".
[[nodiscard]] int ReadWholeHour(std::string_view field, std::string_view text);
// A date YYYY-MM-DD that is a day of the calendar from kEarliestYear on (ParseDate).
[[nodiscard]] Date ReadDate(std::string_view field, std::string_view text);
// An amateur band by its name in either case ("20m", "20M").
[[nodiscard]] AmateurBand ReadBand(std::string_view field, std::string_view text);
// horizontal, vertical or isotropic, or their first letters, in either case.
[[nodiscard]] Polarisation ReadPolarisation(std::string_view field, std::string_view text);
// ray, zone or zone-skew.
[[nodiscard]] Method ReadMethod(std::string_view field, std::string_view text);
// An operating mode (wspr, ft8, ...) in either case, as OperatingModes() names it: "'ft9' is not a mode (...)".
[[nodiscard]] std::string ReadMode(std::string_view field, std::string_view text);
// city, residential, rural or quiet, in either case.
[[nodiscard]] NoiseEnvironment ReadNoiseEnvironment(std::string_view field, std::string_view text);

// A coverage map's grid step that CoverageGridOfStep takes, in degrees.
[[nodiscard]] double ReadGridStep(std::string_view field, std::string_view text);

// A place: a Maidenhead locator (its square's centre), latitude and longitude with hemisphere suffixes
// ("51.5N,0.1W"), or signed degrees north and WEST positive ("51.5,0.1"), each optionally followed by ",NAME".
// Without a name, coordinates are called `coordinatesName` and a locator `locatorName`, or by itself as the grid
// writes it ("FN31pr") when that is empty.
[[nodiscard]] Place ReadPlace(std::string_view field, std::string_view text, std::string_view coordinatesName,
                              std::string_view locatorName = {});

// The thread count a setting such as HOPWISE_THREADS asks for: a whole number of at least 1 (the computations hold
// it to what they can use); anything else, or no setting, leaves the count to the work (kThreadsFromWork).
[[nodiscard]] int ThreadCountOf(const char* setting);

}  // namespace hopwise::api

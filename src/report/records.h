#pragma once
// Records shared by the dialogues, the engines and the reports. The program state owns one of each for the
// life of the program; a restart resets them to zeros and empty texts.
#include <array>
#include <cstdint>
#include <string>

#include "geo/great_circle.h"
#include "geo/sun_times.h"

namespace hopwise {

// One end of the path: the name as typed, the position, and the sun times of the prediction date.
struct Location {
  std::string name;
  float latitudeDeg = 0.0f;   // north positive
  float longitudeDeg = 0.0f;  // west positive
  SunTimes sun;
};

// The hourly LUF and MUF of the whole path, indexed by the UTC hour 0..24 (0..23 used).
struct HourlyMufTable {
  std::array<float, 25> mufMhz{};
  std::array<float, 25> lufMhz{};
};

// The prediction date as the operator gave it; monthName is empty until a date has been taken.
struct PredictionDate {
  int16_t day = 0;
  int16_t month = 0;
  int16_t year = 0;
  float fractionalMonth = 0.0f;  // month + day / 31
  std::string monthName;         // "JAN".."DEC"
  int16_t dayOfYear = 0;
};

// Smoothed sunspot number and 10.7 cm flux (solar flux units), held as a consistent pair.
struct SolarActivity {
  float sunspotNumber = 0.0f;
  float flux = 0.0f;
};

// The station of a path prediction. Polarisation texts are "VERTICAL", "HORIZONTAL", "ISOTROPIC" or an
// unrecognised answer; an isotropic receiver counts a fixed 6 dB.
struct StationSetup {
  float frequencyMhz = 0.0f;
  std::string txPolarisation;
  float txHeightM = 0.0f;
  float txGainDbd = 0.0f;
  float txPowerKw = 0.0f;
  float txPowerDb = 0.0f;  // 10 log10(txPowerKw)
  std::string rxPolarisation;
  float rxHeightM = 0.0f;
  float rxGainDbd = 0.0f;
};

// The method and time window of a path prediction.
struct RunOptions {
  int16_t method = 0;  // 1 ray tracing, 2 zone, 3 zone with skewed path
  bool zoneMethod = false;
  bool skewOption = false;
  float startHourUtc = 0.0f;
  float endHourUtc = 0.0f;  // 24 added when below the start
  float stepHours = 0.0f;
  bool bestModeOnly = false;
  std::string modeSelection;  // "BEST MODE " or "ALL MODES "
  float maxAngleDeg = 0.0f;   // 0 = automatic
  bool pauseWhenFull = false;
};

// One recorded mode at one time step, as the results table shows it.
struct ModeResult {
  float timeUtc = 0.0f;
  std::string modeLabel;
  float elevationDeg = 0.0f;
  float txEndAngleDeg = 0.0f;  // 0 = none
  float rxEndAngleDeg = 0.0f;  // 0 = none
  float days = 0.0f;           // 0..30 days of a 30-day month on which the mode is open
  float signalDb = 0.0f;       // dB over 0.5 microvolt
  float rxSkewDeg = 0.0f;
  float txSkewDeg = 0.0f;
};

// Everything a report header shows, read at the time the report is written.
struct ReportContext {
  const Location& transmitter;
  const Location& receiver;
  const PredictionDate& date;
  const std::string& pathDirection;
  const PathGeometry& path;
  const SolarActivity& solar;
  const StationSetup& station;
  const RunOptions& run;
  const std::string& graylineText;
  bool graylinePresent;
  float highestAcceptedElevationDeg;  // as left by the last time step of the ray-tracing search
};

}  // namespace hopwise

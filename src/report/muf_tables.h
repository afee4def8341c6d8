#pragma once
// The two MUF products of a path: the LUF and MUF of the whole path for every UTC hour (screen or printer, under
// the report header), and the F2 MUF, F2 height and E MUF at every hop for one chosen time (on the console).
#include <string>
#include <vector>

#include "console/console.h"
#include "geo/coordinates.h"
#include "geo/great_circle.h"
#include "report/output_channel.h"
#include "report/records.h"

namespace hopwise {

// The most hops the per-hop listing takes; a larger count is asked again.
inline constexpr float kMaxListedHops = 1000.0f;

// What the layer models read for the MUF products.
struct MufPathInputs {
  GeoPoint transmitter;          // start of the points along the path
  PathGeometry path;             // bearing, distance, hop plan, F2 height base and declination
  float fractionalMonth = 0.0f;  // month + day / 31
  float sunspotNumber = 0.0f;
  float frequencyMhz = 0.0f;  // passed on to the layer models; the MUFs do not depend on it
};

// LUF and MUF (MHz) of the whole path for the UTC hours 0..23, at the elevation of the minimum-hop F mode: the
// MUF is the lowest F2 MUF over the F-hop midpoints, capped at 100; the LUF is the highest E MUF over the points a
// quarter hop before and after each midpoint, 0 when there is none. Entry 24 stays 0. Hop counts beyond
// kMaxListedHops are taken as that many hops.
[[nodiscard]] HourlyMufTable ComputeHourlyMufTable(const MufPathInputs& in);

// One line of the per-hop listing.
struct HopMufRow {
  float hopNumber = 0.0f;   // 1, 2, ...
  float distanceKm = 0.0f;  // of the hop's midpoint from the transmitter
  float f2MufMhz = 0.0f;
  float f2HeightKm = 0.0f;
  float eMufMhz = 0.0f;
};

struct HopMufListing {
  float hopArcDeg = 0.0f;    // distance / (hops * 111.111)
  float hopLengthKm = 0.0f;  // distance / hops
  std::vector<HopMufRow> rows;
};

// F2 MUF, F2 height (km) and E MUF (MHz) at the midpoint of every hop when the path (a great circle, 40074 km
// at most) is flown in `hopCount` hops (a fractional count lists its whole hops) at `elevationDeg`, for `timeUtc`
// hours. A count of 0 or less lists nothing and leaves the hop arc and length at 0; a count beyond
// kMaxListedHops counts as that many hops.
[[nodiscard]] HopMufListing ComputeHopMufs(const MufPathInputs& in, float hopCount, float elevationDeg, float timeUtc);

// The records the MUF products read, and the two they change.
struct MufTablesRecords {
  const Location& transmitter;
  const Location& receiver;
  const PredictionDate& date;
  const std::string& pathDirection;
  PathGeometry& path;  // the per-hop listing may change the bearing, the distance and the hop plan
  const SolarActivity& solar;
  const StationSetup& station;  // only its frequency is passed on
  const std::string& graylineText;
  bool graylinePresent;
  HourlyMufTable& mufTable;  // filled by the hourly table
};

// The hourly table as a report: the MUF-table header, the heading line and the 24 rows, with the pause before the
// row on line 20 on the screen and the form feed at the end on the printer (a file gets the line end of the last
// row instead).
void WriteHourlyMufReport(OutputChannel& channel, const ReportContext& context, const HourlyMufTable& table);

// The line of one hop in the per-hop listing ("HOP = 1   DISTANCE = ..."), and the note above the lines.
[[nodiscard]] std::string HopMufLine(const HopMufRow& row);
[[nodiscard]] std::string HopMufNoteLine(float angleDeg);

// Menu choice 1: asks for the hourly table or the per-hop listing and shows it; returns when it has been shown.
// A printer or file that cannot be used is a ProgramFailure.
void ShowMufTables(Console& console, MufTablesRecords records, const ChannelSettings& settings);

}  // namespace hopwise

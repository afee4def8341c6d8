/*
 * Writes the opening block of a report straight through an OutputChannel, so the text goes out in
 * the order of the calls. PrintReportHeader picks one of three header writers, and these put their
 * blocks together from shared line helpers that only read the ReportContext. The one state they
 * share is the channel's print column: the headers expect to begin at the start of a line. Most
 * line helpers end their own line, but the bearings and the minimum mode leave it open for the
 * caller to add to or end. A target column already passed makes ToColumn end the line first, so
 * overlong text wraps and is not cut.
 */
#include "report/report_header.h"

#include <cmath>
#include <string>

#include "text/format.h"

namespace hopwise {
namespace {

// Columns of the location lines.
constexpr int kLatitudeColumn = 25;
// The heading row and both location rows use these same columns, so a change moves a heading
// together with its figures.
constexpr int kLongitudeColumn = 35;
constexpr int kSunriseColumn = 45;
constexpr int kSunsetColumn = 55;
constexpr int kGraylineColumn = 65;
// Columns of the path and station lines.
constexpr int kBearingColumn = 25;
constexpr int kPowerColumn = 54;
constexpr int kAntennaHeightColumn = 25;
constexpr int kPolarisationColumn = 50;
constexpr int kMinModeColumn = 50;

void WriteAt(OutputChannel& channel, int column, std::string_view text) {
  channel.ToColumn(column);
  channel.WriteText(text);
}

void WriteTitleLines(OutputChannel& channel) {
  // Both title lines come to 51 characters with their blanks: 33 + 6 + 12 here and 22 + 27 + 2
  // below.
  channel.WriteText(std::string(33, ' ') + "NOCALL" + std::string(12, ' '));
  channel.EndLine();
  channel.WriteText(std::string(22, ' ') + "HOPWISE PROPAGATION PROGRAM" + std::string(2, ' '));
  channel.EndLine();
  channel.EndLine();
}

// "PREDICTING SHORT PATH FOR: 21 JUN 1990 " and, when asked for, the frequency; then the rounded flux.
void WriteDateLine(OutputChannel& channel, const ReportContext& context, bool withFrequency) {
  channel.WriteText("PREDICTING " + std::string(PathDirectionText(context.pathDirection)) + " PATH FOR:");
  // The casts choose the int overload of WriteFree, so day and year are never formatted as floats.
  channel.WriteFree(static_cast<int>(context.date.day));
  channel.WriteText(context.date.monthName);
  channel.WriteFree(static_cast<int>(context.date.year));
  if (withFrequency) {
    channel.WriteText("  FREQ:");
    channel.WriteFree(context.station.frequencyMhz);
    channel.WriteText("MHz  SOLAR FLUX:");
  } else {
    channel.WriteText("   SOLAR FLUX:");
  }
  channel.WriteFree(RoundHalfEven(context.solar.fluxSfu));
  channel.EndLine();
}

// Both labels passed in are six characters long, which lines the two names up under QTH. No sign
// is turned here, so a location must hold north and west as positive to agree with the headings.
void WriteLocationLine(OutputChannel& channel, std::string_view label, const Location& end) {
  channel.WriteText(label);
  channel.WriteText(end.name);
  // After a label of 6, a name of 18 characters ends exactly at column 25; one of 19 reaches
  // column 26, and the latitude goes to the next line.
  channel.ToColumn(kLatitudeColumn);
  channel.WriteFree(end.latitudeDeg);
  channel.ToColumn(kLongitudeColumn);
  channel.WriteFree(end.longitudeDeg);
  // Both sun texts are written whatever minutesValid says; only the half-width depends on it.
  WriteAt(channel, kSunriseColumn, end.sun.sunriseText);
  WriteAt(channel, kSunsetColumn, end.sun.sunsetText);
  channel.ToColumn(kGraylineColumn);
  if (end.sun.minutesValid) {
    channel.WriteText("+/-");
    channel.WriteFree(static_cast<int>(end.sun.graylineHalfWidthMin));
    channel.WriteText("MINS");
  } else {
    // Without sunrise and sunset the half-width was not computed for this date.
    channel.WriteText("NONE");
  }
  channel.EndLine();
}

void WriteLocationLines(OutputChannel& channel, const ReportContext& context) {
  channel.WriteText("      QTH ");
  WriteAt(channel, kLatitudeColumn, "N.LAT");
  WriteAt(channel, kLongitudeColumn, "W.LONG");
  WriteAt(channel, kSunriseColumn, "SUNRISE");
  WriteAt(channel, kSunsetColumn, "SUNSET");
  WriteAt(channel, kGraylineColumn, "GRAYLINE");
  channel.EndLine();
  WriteLocationLine(channel, "FROM: ", context.transmitter);
  WriteLocationLine(channel, "  TO: ", context.receiver);
}

void WriteGraylineLines(OutputChannel& channel, const ReportContext& context) {
  // Without a grayline the block takes no line at all, not even the blank one that sets it off, so
  // callers add their own spacing afterwards.
  if (!context.graylinePresent) return;
  channel.EndLine();
  channel.WriteText(context.graylineText);
  channel.EndLine();
}

// "BEARING (TX/RX): 45 / 300 ", each bearing to the nearest whole degree (halves to even).
void WriteBothBearings(OutputChannel& channel, const PathGeometry& path) {
  // The line stays open: the path report goes on with the power, the zone run with "DEG".
  WriteAt(channel, kBearingColumn, "BEARING (TX/RX):");
  channel.WriteFree(RoundHalfEven(path.txBearingDeg));
  channel.WriteText("/");
  channel.WriteFree(RoundHalfEven(path.rxBearingDeg));
}

// Both labels are 15 characters, so the gain starts at column 16. Gain and "DBd" may take 9
// characters together before the height wraps to a new line.
void WriteAntennaLine(OutputChannel& channel, std::string_view label, float gainDbd, float heightM,
                      std::string_view polarisation) {
  channel.WriteText(label);
  channel.WriteFree(gainDbd);
  channel.WriteText("DBd");
  WriteAt(channel, kAntennaHeightColumn, "ANT HT:");
  channel.WriteFree(heightM);
  channel.WriteText("MTRS");
  WriteAt(channel, kPolarisationColumn, "POLARIZATION: " + std::string(polarisation));
  channel.EndLine();
}

void WriteMinMode(OutputChannel& channel, const PathGeometry& path) {
  WriteAt(channel, kMinModeColumn, "MIN MODE:");
  channel.WriteFree(path.minFHops);
  channel.WriteText("F HOPS");
}

void WriteMethodLine(OutputChannel& channel, const ReportContext& context) {
  // The skew test comes first because its line names the zone method too; with the tests swapped,
  // a run answering yes to both would lose the skew wording.
  if (context.run.SkewedPaths()) {
    channel.WriteText("PREDICTING BY THE ZONE METHOD, SKEWED BEARING PREDICTION");
  } else if (context.run.ZoneMethod()) {
    channel.WriteText("PREDICTING BY THE ZONE METHOD");
  } else {
    channel.WriteText("PREDICTING " + std::string(ModeChoiceText(context.run.modes)) + "BETWEEN");
    // The fixed words of this line take 28 + 3 + 8 = 39 characters, so the two elevations may use
    // 10 between them before MIN MODE at column 50 moves to the next line.
    channel.WriteFree(context.path.minElevationThresholdDeg);
    channel.WriteText("AND");
    channel.WriteFree(RoundHalfEven(context.highestAcceptedElevationDeg));
    channel.WriteText("DEGREES.");
    WriteMinMode(channel, context.path);
  }
  channel.EndLine();
}

}  // namespace

// The result may be a view of the caller's answer, so that text must outlive it. An unrecognised
// polarisation falls out of the switch and shows the answer as given.
std::string_view PolarisationText(Polarisation polarisation, std::string_view answer) {
  switch (polarisation) {
    case Polarisation::kHorizontal:
      return "HORIZONTAL";
    case Polarisation::kVertical:
      return "VERTICAL";
    case Polarisation::kIsotropic:
      return "ISOTROPIC";
    case Polarisation::kUnrecognised:
      break;
  }
  return answer;
}

std::string_view PathDirectionText(PathDirection direction) {
  return direction == PathDirection::kLong ? "LONG" : "SHORT";
}

// The trailing blank is needed: the method line appends "BETWEEN" directly.
std::string_view ModeChoiceText(Modes modes) { return modes == Modes::kBest ? "BEST MODE " : "ALL MODES "; }

void WriteResultsColumnHeading(OutputChannel& channel, const RunOptions& run, bool withMufColumns) {
  channel.WriteText("UTC");
  // The skew and MUF headings share the space between UTC and MODE (columns 8 to 25 against 10 to
  // 27), so only one pair can be shown, and skew wins even when withMufColumns is set.
  if (run.SkewedPaths()) {
    WriteAt(channel, 8, "RX SKEW");
    WriteAt(channel, 19, "TX SKEW");
  } else if (withMufColumns) {
    if (!run.ZoneMethod()) WriteAt(channel, 10, "LUF, MHZ");
    WriteAt(channel, 20, "MUF, MHZ");
  }
  WriteAt(channel, 31, "MODE");
  WriteAt(channel, 43, "DEG");
  WriteAt(channel, 50, "% DAYS");
  WriteAt(channel, 58, "DB>0.5 uV");
  WriteAt(channel, 70, "QI");
  channel.EndLine();
}

namespace {

void WritePathReportHeader(OutputChannel& channel, const ReportContext& context) {
  const PathGeometry& path = context.path;
  const StationSetup& station = context.station;
  WriteTitleLines(channel);
  WriteDateLine(channel, context, true);
  channel.EndLine();
  WriteLocationLines(channel, context);
  channel.EndLine();
  channel.WriteText("DISTANCE:");
  // Rounded down, so 5570.9 km shows as 5570, where the zone run header shows 5571.
  channel.WriteFree(std::floor(path.distanceKm));
  channel.WriteText("KM");
  WriteBothBearings(channel, path);
  WriteAt(channel, kPowerColumn, "XMTR PWR:");
  channel.WriteFree(station.txPowerKw);
  channel.WriteText("KW");
  channel.EndLine();
  WriteAntennaLine(channel, "TRANS ANT GAIN:", station.txGainDbd, station.txHeightM,
                   PolarisationText(station.txPolarisation, station.txPolarisationAnswer));
  WriteAntennaLine(channel, "RCVR  ANT GAIN:", station.rxGainDbd, station.rxHeightM,
                   PolarisationText(station.rxPolarisation, station.rxPolarisationAnswer));
  WriteMethodLine(channel, context);
  WriteGraylineLines(channel, context);
  channel.EndLine();
  WriteResultsColumnHeading(channel, context.run, false);
  // The column heading has ended its own line, so this adds the blank line before the first
  // result.
  channel.EndLine();
}

void WriteMufTableHeader(OutputChannel& channel, const ReportContext& context) {
  const PathGeometry& path = context.path;
  WriteTitleLines(channel);
  WriteDateLine(channel, context, false);
  channel.EndLine();
  WriteLocationLines(channel, context);
  channel.EndLine();
  channel.WriteText("DISTANCE:");
  channel.WriteFree(std::floor(path.distanceKm));
  channel.WriteText("KM");
  WriteAt(channel, kBearingColumn, "BEARING:");
  // Halves go up here, so a bearing of 44.5 shows as 45, while the path report shows the same
  // bearing as 44.
  channel.WriteFree(RoundHalfUp(path.txBearingDeg));
  channel.WriteText("DEG");
  WriteMinMode(channel, path);
  channel.EndLine();
  WriteGraylineLines(channel, context);
  channel.EndLine();
}

// Nothing here clears the screen; the caller does that beforehand. The title, power, receiving
// antenna and method lines are left out.
void WriteZoneRunHeader(OutputChannel& screen, const ReportContext& context) {
  const PathGeometry& path = context.path;
  const StationSetup& station = context.station;
  WriteDateLine(screen, context, true);
  screen.EndLine();
  WriteLocationLines(screen, context);
  screen.EndLine();
  screen.WriteText("DISTANCE:");
  screen.WriteFree(RoundHalfEven(path.distanceKm));
  screen.WriteText("KM");
  WriteBothBearings(screen, path);
  screen.WriteText("DEG");
  screen.EndLine();
  WriteAntennaLine(screen, "TRANS ANT GAIN:", station.txGainDbd, station.txHeightM,
                   PolarisationText(station.txPolarisation, station.txPolarisationAnswer));
  WriteGraylineLines(screen, context);
  screen.EndLine();
  screen.WriteText("CALCULATING THESE PATHS TAKES TIME, PLEASE WAIT.");
  screen.EndLine();
}

}  // namespace

// The channel is left open at the start of a line, ready for the caller's rows; closing it is the
// caller's task.
void PrintReportHeader(OutputChannel& channel, ReportHeaderVariant variant, const ReportContext& context) {
  switch (variant) {
    case ReportHeaderVariant::kPathReportHeader:
      WritePathReportHeader(channel, context);
      return;
    case ReportHeaderVariant::kMufTableHeader:
      WriteMufTableHeader(channel, context);
      return;
    case ReportHeaderVariant::kZoneRunHeader:
      WriteZoneRunHeader(channel, context);
      return;
  }
}

}  // namespace hopwise

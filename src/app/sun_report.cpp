#include <string>

#include "app/dialogues.h"
#include "console/format.h"
#include "geo/sun_times.h"

namespace hopwise {
namespace {

void WriteEndLines(Console& console, std::string_view endName, const SunTimes& sun) {
  console.EndLine();
  console.Write("SUNRISE AT " + std::string(endName) + " " + sun.sunriseText + " UTC");
  const int zone = NextPrintZone(console.Column());
  if (zone == 0) {
    console.EndLine();
  } else {
    console.Write(std::string(static_cast<std::size_t>(zone - console.Column()), ' '));
  }
  console.Write("SUNSET AT " + std::string(endName) + " " + sun.sunsetText + " UTC");
  console.EndLine();
  if (sun.minutesValid) {
    console.Write("WIDTH OF GRAYLINE IS " + FreeFormat(static_cast<int>(sun.graylineHalfWidthMin)) +
                  " MINUTES BEFORE AND AFTER SUNRISE/SUNSET");
  } else {
    // Without sunrise and sunset there is no twilight window at this end on this date.
    console.Write("NO GRAYLINE: THE SUN NEITHER RISES NOR SETS HERE ON THIS DATE");
  }
  console.EndLine();
}

}  // namespace

void SunTimesAndGrayline(Console& console, ProgramState& state) {
  const SunReport report =
      ComputeSunTimesAndGrayline(GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg},
                                 GeoPoint{state.receiver.latitudeDeg, state.receiver.longitudeDeg}, state.date.day,
                                 state.date.month, state.date.year);
  state.date.monthName = std::string(report.monthName);
  state.date.dayOfYear = report.dayOfYear;
  state.transmitter.sun = report.transmitter;
  state.receiver.sun = report.receiver;
  state.graylineText = report.graylineText;
  state.graylinePresent = report.graylinePresent;
  // Blank line first: the report begins on a fresh line after the previous answer.
  WriteEndLines(console, "TRANSMITTER", report.transmitter);
  WriteEndLines(console, "RECEIVER", report.receiver);
  if (state.graylinePresent) {
    console.EndLine();
    console.Write(state.graylineText);
    console.EndLine();
  }
}

}  // namespace hopwise

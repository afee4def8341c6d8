/*
 * Writes the sun-times report as lines of text on an output channel: a block for the transmitter
 * end, one for the receiver end, and the line of grayline openings when the report has one.
 */
#include "report/sun_report.h"

#include <string>

#include "text/format.h"

namespace hopwise {
namespace {

void WriteEndLines(OutputChannel& channel, std::string_view endName, const SunTimes& sun) {
  channel.EndLine();
  channel.WriteText("SUNRISE AT " + std::string(endName) + " " + sun.sunriseText + " UTC");
  channel.NextZone();
  channel.WriteText("SUNSET AT " + std::string(endName) + " " + sun.sunsetText + " UTC");
  channel.EndLine();
  // The width is read only when the minutes are valid.
  if (sun.minutesValid) {
    // The cast cuts off any fraction, so a half width of 41.8 minutes would print as 41.
    channel.WriteText("WIDTH OF GRAYLINE IS " + FreeFormat(static_cast<int>(sun.graylineHalfWidthMin)) +
                      " MINUTES BEFORE AND AFTER SUNRISE/SUNSET");
  } else {
    // Without sunrise and sunset there is no twilight window at this end on this date.
    channel.WriteText("NO GRAYLINE: THE SUN NEITHER RISES NOR SETS HERE ON THIS DATE");
  }
  channel.EndLine();
}

}  // namespace

void WriteSunReport(OutputChannel& channel, const SunReport& report) {
  WriteEndLines(channel, "TRANSMITTER", report.transmitter);
  WriteEndLines(channel, "RECEIVER", report.receiver);
  if (report.graylinePresent) {
    channel.EndLine();
    channel.WriteText(report.graylineText);
    channel.EndLine();
  }
}

}  // namespace hopwise

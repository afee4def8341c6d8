#pragma once
// The MUF products as reports: the hourly table under the report header on the screen, the printer or a file,
// and the lines of the per-hop listing.
#include <string>

#include "muf/muf_computation.h"
#include "report/output_channel.h"
#include "report/records.h"

namespace hopwise {

// The hourly table as a report: the MUF-table header, the heading line and the 24 rows, with the pause before the
// row on line 20 on the screen and the form feed at the end on the printer (a file gets the line end of the last
// row instead).
void WriteHourlyMufReport(OutputChannel& channel, const ReportContext& context, const HourlyMufTable& table);

// "PRESS ANY KEY TO GO ON" at the foot of the screen, where the hourly table waits.
void ShowGoOnPrompt(ReportScreen& screen);

// The line of one hop in the per-hop listing ("HOP = 1   DISTANCE = ..."), and the note above the lines.
[[nodiscard]] std::string HopMufLine(const HopMufRow& row);
[[nodiscard]] std::string HopMufNoteLine(float angleDeg);

}  // namespace hopwise

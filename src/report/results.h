#pragma once
// The results of a path prediction as text: one fixed-layout row per recorded mode and time step, and their
// display on the screen, the printer or a file under the report header.
#include <string>
#include <string_view>
#include <vector>

#include "prediction/prediction_records.h"
#include "report/output_channel.h"
#include "report/records.h"

namespace hopwise {

// The 6-character time field of the first row of a time step: the number text of the time, blanks appended up
// to 6 characters (a longer text stays whole).
[[nodiscard]] std::string ResultTimeText(float timeUtc);
// The time field of every further row of a step: 6 blanks.
[[nodiscard]] std::string ExtraRowTimeText();

// The row text of a recorded mode (skew fields only with the zone method's skew option).
[[nodiscard]] std::string FormatResultRow(const ModeResult& result, std::string_view timeText, bool skewOption);

// The text of a stored row: the step's time on its first row, blanks on the others.
[[nodiscard]] std::string ResultRowText(const ResultRow& row, bool skewOption);

// The results as a report on an open channel: the path-report header, the rows (paged on the screen), the footer
// heading, the notes, and the form feed on the printer.
void WriteResultsReport(OutputChannel& channel, const ResultStore& store, const ReportContext& context);

}  // namespace hopwise

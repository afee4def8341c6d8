#pragma once
// The block of lines that opens every report: the path and date, the solar flux, both ends with their
// coordinates, sun times and grayline windows, the distance and bearings, and (for a path prediction) the
// station and the method.
#include "report/output_channel.h"
#include "report/records.h"

namespace hopwise {

enum class ReportHeaderVariant {
  kPathReportHeader,  // the results of a path prediction; ends with the column heading and a blank line
  kMufTableHeader,    // the hourly LUF/MUF table; ends with a blank line
  kZoneRunHeader,     // the zone method before its computation, on a cleared screen; ends with the wait line
};

// A polarisation as the reports show it: "HORIZONTAL", "VERTICAL", "ISOTROPIC", or the answer it was not.
[[nodiscard]] std::string_view PolarisationText(Polarisation polarisation, std::string_view answer);

// The path direction as the reports show it: "SHORT" or "LONG".
[[nodiscard]] std::string_view PathDirectionText(PathDirection direction);

// The mode choice as the method line shows it: "BEST MODE " or "ALL MODES ".
[[nodiscard]] std::string_view ModeChoiceText(Modes modes);

// The column heading of the results, at the start of a line, with its line end: "UTC", the skew columns with the
// skew option, then MODE, DEG, % DAYS, DB>0.5 uV and QI. `withMufColumns` (under the rows) also labels the LUF and
// MUF columns, which stay blank: both for ray tracing, the MUF only for the plain zone method.
void WriteResultsColumnHeading(OutputChannel& channel, const RunOptions& run, bool withMufColumns);

// Writes the header variant through the open channel, line by line, with its roundings: the distance rounded
// down (path report, MUF table) or to the nearest (zone run), bearings to the nearest with halves to even
// (the MUF table rounds the transmitter bearing half up), the flux to the nearest. An end with no sunrise or
// sunset shows "NONE" for its grayline half-width.
void PrintReportHeader(OutputChannel& channel, ReportHeaderVariant variant, const ReportContext& context);

}  // namespace hopwise

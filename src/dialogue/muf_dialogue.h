#pragma once
// Menu choice 1: the hourly LUF/MUF table or the per-hop listing, asked for and shown.
#include <string>

#include "dialogue/report_devices.h"
#include "console/console.h"
#include "report/muf_tables.h"
#include "report/output_channel.h"
#include "report/records.h"
#include "setup/path_setup.h"

namespace hopwise {

// The records the MUF products read, and the two they change.
struct MufTablesRecords {
  PathSetup& setUp;          // the per-hop listing may change the path's bearing, distance and hop plan; of the
                             // station only the frequency is read
  HourlyMufTable& mufTable;  // filled by the hourly table
};

// Menu choice 1: asks for the hourly table or the per-hop listing and shows it; returns when it has been shown.
// A printer or file that cannot be used is a ProgramFailure.
void ShowMufTables(Console& console, MufTablesRecords records, const ChannelSettings& settings,
                   const ReportDeviceOpener& open = OpenReportDevice);

}  // namespace hopwise

#pragma once
// Menu choice 1: the hourly LUF/MUF table or the per-hop listing, asked for and shown.
#include <string>

#include "app/report_devices.h"
#include "console/console.h"
#include "report/muf_tables.h"
#include "report/output_channel.h"
#include "report/records.h"

namespace hopwise {

// The records the MUF products read, and the two they change.
struct MufTablesRecords {
  const Location& transmitter;
  const Location& receiver;
  const PredictionDate& date;
  PathDirection pathDirection;
  PathGeometry& path;  // the per-hop listing may change the bearing, the distance and the hop plan
  const SolarActivity& solar;
  const StationSetup& station;  // only its frequency is passed on
  const std::string& graylineText;
  bool graylinePresent;
  HourlyMufTable& mufTable;  // filled by the hourly table
};

// Menu choice 1: asks for the hourly table or the per-hop listing and shows it; returns when it has been shown.
// A printer or file that cannot be used is a ProgramFailure.
void ShowMufTables(Console& console, MufTablesRecords records, const ChannelSettings& settings,
                   const ReportDeviceOpener& open = OpenReportDevice);

}  // namespace hopwise

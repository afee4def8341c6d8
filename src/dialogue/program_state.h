#pragma once
// The one record that holds every shared value of the program from start to exit. A restart resets it to
// zeros and empty texts (a value-initialised ProgramState).
#include <array>
#include <filesystem>
#include <string>

#include "dialogue/path_diagram.h"
#include "dialogue/report_devices.h"
#include "geo/calendar.h"
#include "geo/great_circle.h"
#include "iono/ground_map.h"
#include "raytrace/ray_prediction.h"
#include "report/output_channel.h"
#include "report/records.h"
#include "report/results.h"
#include "setup/path_setup.h"

namespace hopwise {

// What the program needs of its surroundings: where its files are and what day it is.
struct AppEnvironment {
  std::filesystem::path locationFile = "HOPWISE.QTH";
  CalendarDate today;  // the system date (or HOPWISE_DATE) as the date prompts offer it
  ChannelSettings channels;
  ReportDeviceOpener openDevice = OpenReportDevice;  // how the dialogues open the screen, printer and files
};

// The set-up path with what the dialogues add around it.
struct ProgramState : PathSetup {
  HourlyMufTable mufTable;
  ResultStore results;                       // the rows of the last path prediction
  RayEngineState rayEngine;                  // the ray-tracing engine's run-long record (the tracer's record is reused)
  DiagramState rayDiagram;                   // where the path diagram of the ray tracer is on the screen
  float highestAcceptedElevationDeg = 0.0f;  // the working maximum left by the last ray-tracing step
  std::string menuChoice;
  std::string quoteMark;
};

}  // namespace hopwise

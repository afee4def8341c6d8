#pragma once
// Failures of the platform (files, the printer) travel up to the program's one failure handler, which reports
// "ERROR NUMBER =" with the code and "LAST LINE NUMBER =" with the step at which it happened.
#include <stdexcept>
#include <string>

namespace hopwise {

// Failure codes, from the long-established family of console-program error numbers.
enum class FailureCode : int {
  kDeviceFault = 25,       // the printer could not be opened or written
  kFileNotFound = 53,      // a file to be read does not exist (the location file)
  kDiskFull = 61,          // a file could not be written completely
  kInputPastEnd = 62,      // a file ended (or held something else) where a value was to be read
  kBadFileName = 64,       // a file name that cannot name a file
  kPermissionDenied = 70,  // the file or folder may not be written
  kPathFileAccess = 75,    // a file could not be created or opened
  kPathNotFound = 76,      // a folder of the path does not exist
};

// Numbered steps of the program, reported as the last line number reached before a failure.
enum class StepNumber : int {
  kStartUp = 100,
  kLoadGroundMap = 140,
  kMainMenu = 200,
  kSetupSequence = 300,
  kLocations = 1400,
  kReadLocationFile = 1430,
  kStoreLocationFile = 1470,
  kSolarActivity = 1500,
  kPredictionMethod = 1550,
  kStationParameters = 1200,
  kRunOptions = 1300,
  kRayPrediction = 4100,
  kZonePrediction = 5100,
  kShowResults = 6200,
  kOpenPrinter = 6410,
  kOpenFile = 6420,
  kWriteReport = 6430,
  kMufTables = 6300,
};

// A main function asks for the program to start again from its title screen with all state cleared (the zone
// method on a path too short for it).
struct RestartRequested {};

class ProgramFailure : public std::runtime_error {
 public:
  ProgramFailure(FailureCode code, StepNumber step, const std::string& what)
      : std::runtime_error(what), code_(code), step_(step) {}
  [[nodiscard]] int Code() const { return static_cast<int>(code_); }
  [[nodiscard]] FailureCode Kind() const { return code_; }
  [[nodiscard]] int Step() const { return static_cast<int>(step_); }

 private:
  FailureCode code_;
  StepNumber step_;
};

}  // namespace hopwise

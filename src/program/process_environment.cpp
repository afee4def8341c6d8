/*
 * Gathers what a command needs from its process into one record. The date, paths and thread
 * figures are taken at once, while the stored transmitter is a callback that reads its file at
 * each call.
 */
#include "program/process_environment.h"

#include <cstdlib>
#include <thread>

#include "answers/station_file.h"
#include "platform/failure.h"
#include "platform/location_file.h"
#include "platform/system_date.h"

namespace hopwise::answers {

CommandEnvironment ProcessEnvironment(bool colourTerminal) {
  CommandEnvironment environment;
  const CalendarDate today = SystemToday();
  environment.today = api::Date{today.year, today.month, today.day};
  environment.storedTransmitter = [](std::string& problem) -> std::optional<api::Place> {
    try {
      // The relative name is resolved against the working folder at the time of the call. A
      // ProgramFailure becomes text in problem; other exceptions pass through.
      const StoredLocation stored = ReadLocationFile("HOPWISE.QTH");
      return api::Place{stored.name, stored.latitudeDeg, stored.longitudeDeg};
    } catch (const ProgramFailure& failure) {
      // The failure says what is wrong with the file: missing, unreadable, not a file, or no location in it.
      problem = failure.what();
      return std::nullopt;
    }
  };
  environment.stationFile = StationFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  environment.colourTerminal = colourTerminal;
  if (const char* threads = std::getenv("HOPWISE_THREADS")) environment.threadsSetting = threads;
  // The standard library may return 0 here when the count is unknown.
  environment.hardwareThreads = std::thread::hardware_concurrency();
  return environment;
}

}  // namespace hopwise::answers

// hopwise-serve: the web server that `hopwise serve` starts (see web_server.h).
#include <iostream>

#include "app/system_date.h"
#include "server/web_server.h"

int main(int argc, char** argv) {
  // A problem with the date setting ends the program with status 2 before the server starts.
  if (const auto problem = hopwise::DateSettingProblem()) {
    std::cerr << "hopwise serve: " << *problem << "\n";
    return 2;
  }
  return hopwise::web::RunServeCommand(
      argc, argv,
      [] {
        // Built in a callback, so the date is read whenever the callback runs.
        hopwise::AppEnvironment environment;
        environment.today = hopwise::SystemToday();
        environment.channels = hopwise::PlatformChannelSettings();
        return environment;
      },
      std::cout, std::cerr);
}

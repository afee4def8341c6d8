// hopwise-serve: the web server that `hopwise serve` starts (see web_server.h).
#include <iostream>

#include "platform/system_date.h"
#include "program/process_environment.h"
#include "server/web_server.h"

int main(int argc, char** argv) {
  if (const auto problem = hopwise::DateSettingProblem()) {
    std::cerr << "hopwise serve: " << *problem << "\n";
    return 2;
  }
  return hopwise::web::RunServeCommand(
      argc, argv,
      [] {
        // Whoever reads the page learns nothing of the machine's folders.
        hopwise::answers::CommandEnvironment environment = hopwise::answers::ProcessEnvironment(false);
        environment.stationFileNamedInFull = false;
        return environment;
      },
      std::cout, std::cerr);
}

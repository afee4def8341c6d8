// hopwise: predicts HF sky-wave propagation between two places on Earth.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dialogue/program.h"
#include "cli/command_line.h"
#include "answers/options.h"
#include "answers/station_file.h"
#include "platform/failure.h"
#include "console/standard_console.h"
#include "platform/location_file.h"
#include "platform/system_date.h"
#include "program/process_environment.h"

namespace {

// The version of the top project() call, given by the build.
constexpr const char* kVersion = HOPWISE_VERSION;

// `hopwise serve`: the web server is the program hopwise-serve beside this one (it carries the HTTP library,
// which this program does not load); it takes over this process, so signals to it reach the server.
int StartWebServer(char** argv) {
  std::string self(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string server = "hopwise-serve";
  if (length > 0) {
    self.resize(static_cast<std::size_t>(length));
    server = self.substr(0, self.rfind('/') + 1) + server;
  }
  argv[0] = server.data();
  ::execv(server.c_str(), argv);
  std::cerr << "hopwise serve: cannot start " << server << " (" << std::strerror(errno)
            << "; it is built where libboost-dev is installed)\n";
  return 2;
}

// Standard output is a terminal and the user has not asked for plain output (NO_COLOR set to a non-empty value).
bool ColourTerminal() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return false;
  return ::isatty(STDOUT_FILENO) == 1;
}

// What went to standard output was all written: `status`, else 2 (the one-shot commands' status for a failure).
int AnswerWritten(int status) { return hopwise::StandardOutputWritten() ? status : 2; }

// A one-shot command, with the transmitter of HOPWISE.QTH and the station file of the user's configuration.
int RunOneShot(int argc, char** argv) {
  const hopwise::cli::CommandEnvironment environment = hopwise::answers::ProcessEnvironment(ColourTerminal());
  const std::vector<std::string> words(argv + 1, argv + argc);
  return hopwise::cli::RunSubcommand(words, environment, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  hopwise::GuardStandardStreams();
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      std::cout << hopwise::answers::ProgramHelp();
      return AnswerWritten(0);
    }
    if (arg == "--version") {
      std::cout << "hopwise " << kVersion << "\n";
      return AnswerWritten(0);
    }
    if (arg == "serve") return StartWebServer(argv);
    if (hopwise::cli::IsSubcommand(arg)) {
      if (const auto problem = hopwise::DateSettingProblem()) {
        std::cerr << "hopwise " << arg << ": " << *problem << "\n";
        return 2;
      }
      return AnswerWritten(RunOneShot(argc, argv));
    }
    std::cerr << "hopwise: unknown argument '" << arg << "' (try 'hopwise --help')\n";
    return 2;
  }
  if (const auto problem = hopwise::DateSettingProblem()) {
    std::cerr << "hopwise: " << *problem << "\n";
    return 2;
  }
  hopwise::AppEnvironment environment;
  environment.today = hopwise::SystemToday();
  environment.channels = hopwise::PlatformChannelSettings();
  return hopwise::RunOnStandardConsole(
      [&](hopwise::Console& console) { return hopwise::RunProgram(console, environment); });
}

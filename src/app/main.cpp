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

#include "app/program.h"
#include "app/system_date.h"
#include "cli/command_line.h"
#include "console/standard_console.h"

namespace {

constexpr const char* kVersion = "1.0.0";

void PrintUsage(std::ostream& out) {
  out << "Usage: hopwise [--help | --version]\n"
         "       hopwise muf|hops|sun|predict|bands [options]   (one-shot answers; each has --help)\n"
         "       hopwise serve [--port N] [--bind ADDRESS]       (the predictions as a local web page)\n"
         "\n"
         "Predicts HF sky-wave radio propagation between two places on Earth: hourly MUF/LUF tables,\n"
         "MUFs per hop, a hop-by-hop ray-tracing path prediction, a zone method for long paths, and\n"
         "sunrise, sunset and grayline times. Without options it runs the interactive program.\n"
         "\n"
         "On a terminal (80x25 or larger) the program is interactive. When standard input or output\n"
         "is not a terminal, each answer is read as the next line of standard input and the screens\n"
         "of the session are written to standard output, one form feed per cleared screen:\n"
         "  hopwise < answers.txt > transcript.txt\n"
         "\n"
         "Files: HOPWISE.QTH (transmitter location, working directory); printed reports go to the\n"
         "file or device named by HOPWISE_PRINTER, else HOPWISE.PRN in the working directory.\n"
         "HOPWISE_DATE=YYYY-MM-DD replaces the system date as the default of the date questions.\n"
         "\n"
         "Options:\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n";
}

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
            << "; it is built where libcpp-httplib-dev is installed)\n";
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

}  // namespace

int main(int argc, char** argv) {
  hopwise::GuardStandardStreams();
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return AnswerWritten(0);
    }
    if (arg == "--version") {
      std::cout << "hopwise " << kVersion << "\n";
      return AnswerWritten(0);
    }
    if (arg == "serve") return StartWebServer(argv);
    if (hopwise::IsSubcommand(arg)) {
      if (const auto problem = hopwise::DateSettingProblem()) {
        std::cerr << "hopwise " << arg << ": " << *problem << "\n";
        return 2;
      }
      hopwise::AppEnvironment environment;
      environment.today = hopwise::SystemToday();
      environment.channels = hopwise::PlatformChannelSettings();
      return AnswerWritten(hopwise::RunSubcommand(argc, argv, environment, std::cout, std::cerr, ColourTerminal()));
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

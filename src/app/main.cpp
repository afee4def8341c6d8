// hopwise: predicts HF sky-wave propagation between two places on Earth.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "app/program.h"
#include "console/standard_console.h"

namespace {

constexpr const char* kVersion = "1.0.0";

void PrintUsage(std::ostream& out) {
  out << "Usage: hopwise [--help | --version]\n"
         "       hopwise muf|hops|sun|predict|bands [options]   (one-shot answers; each has --help)\n"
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

hopwise::CalendarDate Today() {
  hopwise::CalendarDate date;
  if (const char* text = std::getenv("HOPWISE_DATE")) {
    int year = 0, month = 0, day = 0;
    if (std::sscanf(text, "%d-%d-%d", &year, &month, &day) == 3 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
        year >= 1950 && year <= 9999) {
      return {day, month, year};
    }
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  date.day = local.tm_mday;
  date.month = local.tm_mon + 1;
  date.year = local.tm_year + 1900;
  return date;
}

// Standard output is a terminal and the user has not asked for plain output (NO_COLOR set to a non-empty value).
bool ColourTerminal() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return false;
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << "hopwise " << kVersion << "\n";
      return 0;
    }
    if (hopwise::IsSubcommand(arg)) {
      hopwise::AppEnvironment environment;
      environment.today = Today();
      environment.channels = hopwise::PlatformChannelSettings();
      return hopwise::RunSubcommand(argc, argv, environment, std::cout, std::cerr, ColourTerminal());
    }
    std::cerr << "hopwise: unknown argument '" << arg << "' (try 'hopwise --help')\n";
    return 2;
  }
  hopwise::AppEnvironment environment;
  environment.today = Today();
  environment.channels = hopwise::PlatformChannelSettings();
  return hopwise::RunOnStandardConsole(
      [&](hopwise::Console& console) { return hopwise::RunProgram(console, environment); });
}

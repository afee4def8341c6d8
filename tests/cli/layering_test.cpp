// The front ends stand side by side on the library: each folder includes the public headers, its own and those
// of the folders it is built on, never a header of the engines, the models, the console, the interactive program
// or another front end. In particular the web server answers through the library and the shared answers, not
// through the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/std_regex.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  const char* path;
  std::vector<std::string> reaches;  // the include prefixes it may use
};

TEST(LayeringTest, FrontEndsIncludeOnlyThePublicApiAndWhatTheyStandOn) {
  const std::vector<Folder> folders = {
      // The map pictures also read the models' geography: coastlines, the sun's position, the calendar.
      {"src/charts", {"hopwise/", "charts/", "geo/", "data/", "text/"}},
      // The spot logs are scored through the library on its thread sizing.
      {"src/spots", {"hopwise/", "spots/", "setup/work_threads.h"}},
      {"src/answers", {"hopwise/", "answers/", "charts/", "spots/"}},
      {"src/cli", {"hopwise/", "cli/", "answers/", "charts/", "spots/"}},
      {"src/server", {"hopwise/", "server/", "answers/", "charts/", "program/"}},
  };
  const std::regex include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
  for (const Folder& folder : folders) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(HOPWISE_SOURCE_DIR) / folder.path)) {
      if (!entry.is_regular_file()) continue;
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string header = match[1];
        bool allowed = false;
        for (const std::string& prefix : folder.reaches) allowed = allowed || header.rfind(prefix, 0) == 0;
        EXPECT_TRUE(allowed) << entry.path().string() << " includes " << header;
      }
    }
    EXPECT_GT(files, 0) << folder.path;
  }
}

// The server reads no option text and runs no command: nothing in it names the command line's entry points or
// writes a file.
TEST(LayeringTest, TheServerRunsNoCommandLineAndWritesNoFile) {
  const std::regex forbidden(R"(RunSubcommand|ReadCommandLine|memfd_create|/proc/self/fd|std::ofstream|fopen)");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(HOPWISE_SOURCE_DIR) / "src/server")) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      EXPECT_FALSE(std::regex_search(line, forbidden)) << entry.path().string() << ":" << number << ": " << line;
    }
  }
}

}  // namespace

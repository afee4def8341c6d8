// The one-shot commands and the charts reach the predictions only through the library's public headers (and the
// command line the coverage map and the spot logs through their own modules): no header of the engines, the
// models, the console or the interactive program is included from src/cli or src/charts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LayeringTest, CommandLineAndChartsIncludeOnlyThePublicApi) {
  const std::regex include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
  int files = 0;
  for (const char* folder : {"src/cli", "src/charts"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(HOPWISE_SOURCE_DIR) / folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string header = match[1];
        SCOPED_TRACE(entry.path().string() + ": " + header);
        EXPECT_TRUE(
            header.rfind("hopwise/", 0) == 0 || header.rfind("cli/", 0) == 0 || header.rfind("charts/", 0) == 0 ||
            ((header.rfind("map/", 0) == 0 || header.rfind("spots/", 0) == 0) && std::string(folder) == "src/cli"));
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace

// The models, the engines, the report writers and the set-up path know nothing of the console: no header of geo,
// iono, prediction, muf, raytrace, zone, report or setup includes a console header, directly or through another
// header of the project. The library and the front ends
// other than the interactive program stand beside it, not on it. The public header includes only the standard
// library; of it, the layers beneath take only the plain values and bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/std_regex.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSource = fs::path(HOPWISE_SOURCE_DIR) / "src";

// The project headers a file includes, in their "folder/name.h" form.
std::vector<std::string> ProjectIncludes(const fs::path& file) {
  std::ifstream in(file);
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, include)) found.push_back(match[1]);
  }
  return found;
}

// The chain by which `header` reaches a header of the folder `reached` ("console/"), empty when it does not.
std::string ChainTo(const std::string& reached, const std::string& header, std::set<std::string>& seen) {
  if (header.rfind(reached, 0) == 0) return header;
  if (!seen.insert(header).second || !fs::exists(kSource / header)) return "";
  for (const std::string& next : ProjectIncludes(kSource / header)) {
    const std::string chain = ChainTo(reached, next, seen);
    if (!chain.empty()) return header + " -> " + chain;
  }
  return "";
}

std::string ConsoleChain(const std::string& header, std::set<std::string>& seen) {
  return ChainTo("console/", header, seen);
}

TEST(Layering, ModelAndEngineHeadersIncludeNoConsoleHeader) {
  int headers = 0;
  for (const char* folder : {"geo", "iono", "noise", "prediction", "muf", "raytrace", "zone", "report", "setup"}) {
    for (const auto& entry : fs::directory_iterator(kSource / folder)) {
      if (entry.path().extension() != ".h") continue;
      ++headers;
      std::set<std::string> seen;
      const std::string header = std::string(folder) + "/" + entry.path().filename().string();
      EXPECT_EQ(ConsoleChain(header, seen), "") << header;
    }
  }
  EXPECT_GT(headers, 0);
}

// The library, the one-shot commands and what they share, the charts and the web server: none of their files
// includes a header of the interactive program or of the console, directly or through another header.
TEST(Layering, LibraryAndOtherFrontEndsStandBesideTheInteractiveProgram) {
  int files = 0;
  for (const char* folder : {"api", "answers", "cli", "charts", "server"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const fs::path extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      ++files;
      const std::string file = fs::relative(entry.path(), kSource).string();
      for (const std::string& header : ProjectIncludes(entry.path())) {
        for (const char* reached : {"dialogue/", "console/"}) {
          std::set<std::string> seen;
          EXPECT_EQ(ChainTo(reached, header, seen), "") << file;
        }
      }
    }
  }
  EXPECT_GT(files, 0);
}

// Beneath the library, the models, the engines and the dialogue share only its plain headers: the small values
// and the bounds and defaults of the inputs, which include nothing of the project. So each figure is written once
// and the models still stand on nothing above them.
TEST(Layering, ModelsTakeOnlyThePlainHeadersOfTheLibrary) {
  const std::set<std::string> plain{"hopwise/values.h", "hopwise/bounds.h"};
  for (const char* folder : {"geo", "iono", "noise", "prediction", "muf", "raytrace", "zone", "report", "setup",
                           "dialogue"}) {
    for (const auto& entry : fs::directory_iterator(kSource / folder)) {
      const fs::path extension = entry.path().extension();
      if (extension != ".h" && extension != ".cpp") continue;
      for (const std::string& header : ProjectIncludes(entry.path())) {
        if (header.rfind("hopwise/", 0) == 0) {
          EXPECT_EQ(plain.count(header), 1u) << folder << "/" << entry.path().filename().string() << " includes "
                                             << header;
        }
      }
    }
  }
  const fs::path include = fs::path(HOPWISE_SOURCE_DIR) / "include";
  for (const std::string& header : plain) {
    EXPECT_EQ(ProjectIncludes(include / header), std::vector<std::string>{}) << header;
  }
}

TEST(Layering, PublicHeaderIncludesOnlyTheStandardLibrary) {
  const fs::path include = fs::path(HOPWISE_SOURCE_DIR) / "include" / "hopwise";
  for (const auto& entry : fs::directory_iterator(include)) {
    for (const std::string& header : ProjectIncludes(entry.path())) {
      EXPECT_EQ(header.rfind("hopwise/", 0), 0u) << entry.path() << " includes " << header;
    }
  }
}

}  // namespace

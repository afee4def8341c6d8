// Each bound and default of the inputs is written once, where it is defined; the help texts, the refusals, the
// Python package and the reports write it from that constant. The code of src/, include/ and python/ (comments
// and docstrings left out: they explain, they do not decide) is searched for the forms in which each figure was
// once spelled out. The README may state the figures, but then as bounds.h has them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "answers/serve_options.h"
#include "hopwise/coverage.h"
#include "hopwise/inputs.h"
#include "support/std_regex.h"

namespace {

namespace api = hopwise::api;
namespace answers = hopwise::answers;
namespace fs = std::filesystem;
const fs::path kRoot = fs::path(HOPWISE_SOURCE_DIR);

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// C++ text without its comments; string and character literals are kept (a figure in a message counts).
std::string CppCode(const std::string& text) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == quote || c == '\n') {
        quote = 0;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) quote = c;
      out += c;
    }
  }
  return out;
}

// Python text without its comments and docstrings (every triple-quoted string).
std::string PythonCode(const std::string& text) {
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == 0 && (c == '"' || c == '\'') && text.compare(i, 3, std::string(3, c)) == 0) {
      const std::size_t end = text.find(std::string(3, c), i + 3);
      i = end == std::string::npos ? text.size() : end + 2;
    } else if (quote != 0) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == quote || c == '\n') {
        quote = 0;
      }
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else {
      if (c == '"' || c == '\'') quote = c;
      out += c;
    }
  }
  return out;
}

struct SourceFile {
  std::string path;  // from the top of the repository
  std::vector<std::string> lines;
};

const std::vector<SourceFile>& Sources() {
  static const std::vector<SourceFile> files = [] {
    std::vector<SourceFile> found;
    for (const char* folder : {"src", "include", "python"}) {
      for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
        const std::string extension = entry.path().extension().string();
        const std::string path = fs::relative(entry.path(), kRoot).generic_string();
        // The built-in data tables are numbers of the models, not bounds.
        if (!entry.is_regular_file() || path.rfind("src/data/", 0) == 0) continue;
        if (extension != ".h" && extension != ".cpp" && extension != ".py") continue;
        const std::string text = Contents(entry.path());
        std::istringstream code(extension == ".py" ? PythonCode(text) : CppCode(text));
        SourceFile file{path, {}};
        for (std::string line; std::getline(code, line);) file.lines.push_back(line);
        found.push_back(std::move(file));
      }
    }
    return found;
  }();
  return files;
}

struct FigureRule {
  const char* name;
  const char* spelled;  // the forms of the figure, the definition's among them
  const char* home;     // the one file that may hold them
};

TEST(FiguresOnce, EachBoundAndDefaultIsWrittenOnlyWhereItIsDefined) {
  const FigureRule rules[] = {
      {"sunspot bounds", R"(kMostSunspotNumber = 1000\.0f|\b0\.\.1000\b|beyond 1000\b)", "include/hopwise/bounds.h"},
      {"default flux", R"(kDefaultFluxSfu = 150\.0f|default:? 150\b|\(150\.0,\)|flux[^0-9]*\b150\b)",
       "include/hopwise/bounds.h"},
      {"least flux", R"(63\.7)", "include/hopwise/bounds.h"},
      {"thread cap", R"(kMostThreads = 64\b|\b64\)|[Tt]hreads?\b[^0-9]*\b64\b)", "include/hopwise/bounds.h"},
      {"zone method's distance", R"(kZoneMethodShortestKm = 8000\.0f|8000 km)", "include/hopwise/bounds.h"},
      {"whole hours", R"(kLastHourUtc = 23\b|\b0\.\.23\b|\b0-23\b|range\(24\)|<= 23\b)", "include/hopwise/bounds.h"},
      {"time of day", R"(kLatestTimeUtc = 24\.0f|\b0\.\.24\b|<= 24\.0f)", "include/hopwise/bounds.h"},
      {"prediction window's defaults", R"(kDefaultEndHourUtc = 23\.0f|default 23\b|end_utc: float = 23|default 1\))",
       "include/hopwise/bounds.h"},
      {"server's port", R"(\b8573\b)", "src/answers/serve_options.h"},
      {"grid step", R"(kSmallestGridStepDeg = 0\.25|least 0\.25|step: float = 2\.0|default=2\.0|default 2\))",
       "include/hopwise/coverage.h"},
      {"antenna gains", R"(kLowestAntennaGainDbd = -30\.0f|-30\.\.\+?40\b)", "include/hopwise/bounds.h"},
      {"most power", R"(kMostPowerKw = 10000\.0f|most 10000\b|10,000 kW)", "include/hopwise/bounds.h"},
      {"required SNR", R"(kLowestRequiredSnrDb = -50\.0f|-50\.\.60\b)", "include/hopwise/bounds.h"},
      {"reference bandwidth", R"(kReferenceBandwidthHz = 2500\.0f|2500 H[zZ])", "include/hopwise/bounds.h"},
      {"years", R"(kEarliestYear = 1950\b|\b1950\b|\b9999\b)", "include/hopwise/bounds.h"},
      {"highest frequency", R"(kHighestFrequencyMhz = 1000\.0f|1000 MHz)", "include/hopwise/bounds.h"},
      {"elevation angles", R"(kMostElevationDeg = 90\.0f|\b0\.\.90\b)", "include/hopwise/bounds.h"},
      {"amateur bands", R"("160[mM]"|160m, 80m)", "include/hopwise/bounds.h"},
      {"map hours", R"(kMostMapHours = 24\b|1 to 24 hours)", "include/hopwise/coverage.h"},
      {"station defaults", R"(kVerticalDefaultsUpToMhz = 7\.3f|\b7\.3 MHz|\b20 m\b|\b8 dBd)",
       "include/hopwise/bounds.h"},
      {"isotropic receiving gain", R"(kIsotropicReceiveGainDb = 6\.0f|kIsotropicGainDb = 6|fixed 6 dB)",
       "include/hopwise/bounds.h"},
      {"default power", R"(kDefaultPowerKw = 1\.0f|\b1 kW|power_kw: float = 1\.0|powerKw = 1\.0f)",
       "include/hopwise/bounds.h"},
  };
  for (const FigureRule& rule : rules) {
    SCOPED_TRACE(rule.name);
    const std::regex spelled(rule.spelled);
    int atHome = 0;
    for (const SourceFile& file : Sources()) {
      for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (!std::regex_search(file.lines[i], spelled)) continue;
        if (file.path == rule.home) {
          ++atHome;
        } else {
          ADD_FAILURE() << file.path << ":" << i + 1 << " spells the figure: " << file.lines[i];
        }
      }
    }
    // The definition itself is found, so the search is still looking for the right thing.
    EXPECT_GE(atHome, 1) << rule.home;
  }
}

// The README states the ranges and defaults a person meets; they are those of bounds.h.
TEST(FiguresOnce, TheReadmeStatesTheBoundsAsTheyAre) {
  using hopwise::api::FigureText;
  const std::string readme = Contents(kRoot / "README.md");
  // The README writes the most power with a thousands separator ("10,000").
  const std::string most = FigureText(api::kMostPowerKw);
  const std::string mostPower = most.substr(0, most.size() - 3) + "," + most.substr(most.size() - 3) + " kW";
  const std::vector<std::string> statements = {
      "0.." + FigureText(api::kMostSunspotNumber) + ", angles 0.." + FigureText(api::kMostElevationDeg) +
          ", hop counts from 1, antenna heights from " + FigureText(api::kLowestAntennaHeightM) + " m, gains " +
          FigureText(api::kLowestAntennaGainDbd) + ".." + FigureText(api::kHighestAntennaGainDbd) +
          " dBd, powers up to " + mostPower,
      "a flux below " + FigureText(api::kLeastFluxSfu),
      "outside " + FigureText(api::kLowestAntennaGainDbd) + "..+" + FigureText(api::kHighestAntennaGainDbd) + " dBd",
      "a power above " + mostPower,
      "a time before " + FigureText(api::kEarliestStartHourUtc) + " h",
      "paths of " + FigureText(api::kZoneMethodShortestKm) + " km or more",
      "the default flux of " + FigureText(api::kDefaultFluxSfu),
      "is out of range (" + api::RangeText(api::kSunspotNumberRange) + ")",
      "-" + FigureText(api::kMostLatitudeDeg) + ".." + FigureText(api::kMostLatitudeDeg) + " or a longitude outside -" +
          FigureText(api::kMostLongitudeDeg) + ".." + FigureText(api::kMostLongitudeDeg),
      "(" + FigureText(api::kLowestRequiredSnrDb) + ".." + FigureText(api::kHighestRequiredSnrDb) + " dB in " +
          FigureText(api::kReferenceBandwidthHz) + " Hz)",
      "a world grid (" + FigureText(static_cast<float>(api::kDefaultGridStepDeg)) + " degrees by default",
      "down to " + FigureText(static_cast<float>(api::kSmallestGridStepDeg)) + ")",
      "from " + std::to_string(api::kEarliestYear) + " on",
      "http://" + std::string(answers::kLoopbackAddress) + ":" + std::to_string(answers::kDefaultPort) + "/",
  };
  for (const std::string& statement : statements) {
    EXPECT_NE(readme.find(statement), std::string::npos) << "the README does not say: " << statement;
  }
}

}  // namespace

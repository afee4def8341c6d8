// `hopwise map` on a terminal as an operator sees it: piped, on a pseudo-terminal in colour, and with NO_COLOR;
// the receivers of the station file and the --rx target marked with the path to it, the day/night line and the
// sun, and in colour every character of the map in colours of its own, so that no cell takes the terminal's
// background (a dark theme used to swallow the best cells).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/on_terminal.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kMap{"map",    "--tx", "PM95",   "--rx",       "FN31pr,Boston", "--band", "20m",
                                    "--hour", "22",   "--date", "2026-12-21", "--step",        "5"};

// What the program writes to a pseudo-terminal of 80 columns, with `noColour` as NO_COLOR (unset when empty).
std::string OnTerminal(const fs::path& work, const std::string& noColour) {
  std::vector<std::string> environment{"XDG_CONFIG_HOME=" + (work / "config").string(), "HOPWISE_DATE=2026-12-21"};
  if (!noColour.empty()) environment.push_back("NO_COLOR=" + noColour);
  return testing::OutputOnTerminal(HOPWISE_BINARY, kMap, work, environment, std::chrono::seconds(60));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class MapTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = testing::FreshTestFolder("hopwise_map_text_");
    fs::create_directories(work_ / "config" / "hopwise");
    testing::WriteFile(work_ / "config" / "hopwise" / "station.toml", "[receivers]\nvk = \"QF56\"\n");
  }
  void TearDown() override { fs::remove_all(work_); }
  fs::path work_;
};

TEST_F(MapTextTest, ReceiversPathNightAndSunAreMarkedAndColourReadsOnAnyTerminal) {
  const auto piped = testing::RunProcess(
      HOPWISE_BINARY, kMap, work_, "",
      {{"COLUMNS", "80"}, {"HOPWISE_DATE", "2026-12-21"}, {"XDG_CONFIG_HOME", (work_ / "config").string()}}, 120);
  ASSERT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
  const std::vector<std::string> plain = Lines(piped.out);
  ASSERT_EQ(plain.size(), 3u + 20u + 4u);  // titles, 80 / 4 rows of 4.5 x 9 degrees, legend
  const auto at = [](const std::vector<std::string>& lines, std::size_t row, std::size_t column) {
    const std::string& line = lines.at(3 + row);
    return column < line.size() ? line[column] : ' ';
  };
  // Tokyo (PM95, 35.5 N 139 E), Boston (FN31pr) and Sydney (QF56, from the station file), and the sun overhead at
  // 22 UTC in December (23.4 S, 150 W).
  EXPECT_EQ(at(plain, 6, 70), 'X');
  EXPECT_EQ(at(plain, 5, 23), 'R');
  EXPECT_EQ(at(plain, 13, 73), 'R');
  EXPECT_EQ(at(plain, 12, 6), 'O');
  // The short path to Boston leaves over the North Pacific and comes back in at the left edge; it is not drawn
  // across Europe and Asia, nor towards Sydney, which has no path.
  std::size_t pathRight = 0, pathLeft = 0, pathMiddle = 0, terminator = 0;
  for (std::size_t r = 0; r < 20; ++r) {
    for (std::size_t c = 0; c < 80; ++c) {
      const char ch = at(plain, r, c);
      if (ch == '|') ++terminator;
      if (ch != 'o') continue;
      if (c >= 72) ++pathRight;
      if (c < 20) ++pathLeft;
      if (c >= 30 && c <= 60) ++pathMiddle;  // 45 W to 90 E
    }
  }
  EXPECT_GT(pathRight, 3u);
  EXPECT_GT(pathLeft, 3u);
  EXPECT_EQ(pathMiddle, 0u);
  EXPECT_GT(terminator, 20u);
  EXPECT_EQ(plain[26], " X PM95   o GREAT-CIRCLE PATH   R vk, Boston");
  EXPECT_EQ(plain[25], " | DAY/NIGHT LINE   O SUN OVERHEAD");

  const std::string raw = OnTerminal(work_, "");
  const std::vector<std::string> colour = Lines(raw);
  ASSERT_GE(colour.size(), 3u + 20u + 4u) << raw;
  for (std::size_t r = 0; r < 20; ++r) {
    SCOPED_TRACE(r);
    const std::string& line = colour[3 + r];
    // Background and foreground from the first character on, and no return to the terminal's own colours
    // before the row ends.
    ASSERT_EQ(line.rfind("\x1b[48;5;", 0), 0u) << line;
    EXPECT_NE(line.find(";38;5;"), std::string::npos);
    const std::size_t reset = line.find("\x1b[0m");
    EXPECT_EQ(reset, line.size() - 4);
    const std::string visible = testing::WithoutEscapes(line);
    ASSERT_EQ(visible.size(), 80u);
    // The marks stand where the plain map has them.
    for (std::size_t c = 0; c < 80; ++c) {
      const char p = at(plain, r, c);
      if (p == 'X' || p == 'R' || p == 'O' || p == 'o' || p == '|') {
        EXPECT_EQ(visible[c], p) << c;
      }
    }
  }
  EXPECT_NE(testing::WithoutEscapes(raw).find("o GREAT-CIRCLE PATH   R vk, Boston"), std::string::npos);
  // The best shade's sample in the legend carries its character, in white on its dark green.
  EXPECT_NE(raw.find("\x1b[48;5;22;38;5;231m@\x1b[0m 90-100"), std::string::npos) << raw;

  const std::string noColour = OnTerminal(work_, "1");
  EXPECT_NE(noColour.find("X PM95"), std::string::npos) << noColour;
  EXPECT_EQ(noColour.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace hopwise

// The band chart on a terminal: the plain-character and the colour heat map of a fixed chart against golden
// texts, and the choice between them made from the real terminal and NO_COLOR.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "charts/band_chart_text.h"
#include "cli/command_line.h"
#include "hopwise/hopwise.h"
#include "support/on_terminal.h"
#include "support/run_process.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(HOPWISE_SOURCE_DIR) / "tests" / "cli" / "bands_golden";

// Four hours across midnight; the % days of the 40 cells walk through every level edge, -1 being no usable mode;
// the MUF and LUF through the rounding and overflow edges of their three-character columns.
api::BandChart FixedChart() {
  api::BandChart chart;
  chart.hoursUtc = {22, 23, 0, 1};
  // One row per band, one column per hour.
  const int percents[api::kBandCount][4] = {{-1, 0, 9, 10},   {29, 30, 49, 50}, {69, 70, 89, 90}, {100, -1, -1, 5},
                                            {-1, -1, -1, -1}, {15, 35, 55, 75}, {95, -1, -1, -1}, {-1, -1, -1, -1},
                                            {1, 2, 3, 4},     {-1, -1, -1, 100}};
  for (const auto& band : percents) {
    for (const int percent : band) {
      api::PredictionRow cell;
      cell.showsValues = percent >= 0;
      cell.daysPercent = cell.showsValues ? percent : 0;
      cell.qualityStars = percent > 50 ? "**" : "";
      chart.cells.push_back(cell);
    }
  }
  chart.mufMhz = {99.4f, 99.5f, std::numeric_limits<float>::quiet_NaN(), 12.5f};
  chart.lufMhz = {0.0f, 2.49f, 100.0f, 1.0e30f};
  chart.graylineHour = {false, true, true, false};
  return chart;
}

const api::ChartCaption kCaption{"VICTORIA TO LONDON, SHORT PATH, 7662 KM",
                                    "21 DEC 1990, SUNSPOT NUMBER 105, SOLAR FLUX 150"};

// HOPWISE_UPDATE_GOLDEN=1 writes the golden text instead (review it as a diff).
void ExpectGolden(const std::string& actual, const std::string& name) {
  if (std::getenv("HOPWISE_UPDATE_GOLDEN") != nullptr) testing::WriteFile(kGoldenDir / name, actual);
  const std::string expected = testing::ReadFile(kGoldenDir / name);
  if (actual != expected) {
    testing::WriteFile(fs::temp_directory_path() / ("actual_" + name), actual);
  }
  EXPECT_EQ(actual, expected) << "actual text written to " << (fs::temp_directory_path() / ("actual_" + name));
}

TEST(BandChartTextTest, PlainAndColourHeatMapsEqualTheirGoldenTexts) {
  const api::BandChart chart = FixedChart();
  const std::string plain = charts::BandChartText(chart, kCaption, false);
  ExpectGolden(plain, "plain.txt");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  ExpectGolden(charts::BandChartText(chart, kCaption, true), "colour.txt");
}

TEST(BandChartTextTest, LinesFitTheTerminalWhateverTheNames) {
  api::BandChart chart = FixedChart();
  // All 24 hours, and a caption far wider than the screen with a UTF-8 name at the cut.
  chart.hoursUtc = api::HoursFromTo(0, 23);
  chart.cells.assign(api::kBandCount * 24, api::PredictionRow{});
  chart.mufMhz.assign(24, 100.0f);
  chart.lufMhz.assign(24, 10.0f);
  chart.graylineHour.assign(24, true);
  // The date line is 80 bytes: the cut at 79 falls inside the second e-acute, which goes whole.
  const std::string longName = std::string(76, 'A') + "\xc3\xa9\xc3\xa9";
  const api::ChartCaption caption{longName + " TO B", longName};
  // With the local hours and their legend line too.
  charts::LocalHours local{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ", {}};
  for (int hour = 0; hour < 24; ++hour) local.hours.push_back(std::to_string((hour + 5) % 24) + ":30");
  std::istringstream lines(charts::BandChartText(chart, caption, false, &local));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), charts::kChartTextWidth);
    ++count;
  }
  EXPECT_EQ(count, 24);
  std::istringstream again(charts::BandChartText(chart, caption, false));
  std::getline(again, line);
  EXPECT_EQ(line, "BAND CHART: " + std::string(67, 'A'));
  std::getline(again, line);
  EXPECT_EQ(line, std::string(76, 'A') + "\xc3\xa9");
}

// What the real program writes to a pseudo-terminal: colour blocks unless NO_COLOR is set to something.
std::string OnTerminal(const std::vector<std::string>& environment) {
  return testing::OutputOnTerminal(HOPWISE_BINARY,
                                   {"bands", "--tx", "48.4,123.3", "--rx", "51.5,0.1", "--date", "1990-12-21",
                                    "--from", "15", "--to", "17"},
                                   fs::temp_directory_path(), environment, std::chrono::seconds(20));
}

TEST(BandChartTextTest, TheTerminalGetsColourUnlessNoColourIsSet) {
  const std::string colour = OnTerminal({});
  ASSERT_NE(colour.find("BAND CHART"), std::string::npos) << colour;
  EXPECT_NE(colour.find("\x1b[48;5;"), std::string::npos);
  EXPECT_EQ(OnTerminal({"NO_COLOR=1"}).find('\x1b'), std::string::npos);
  EXPECT_NE(OnTerminal({"NO_COLOR="}).find("\x1b[48;5;"), std::string::npos);  // set but empty: not a request

  // Not a terminal: plain; a terminal but the answer goes to --output: plain in the file.
  const fs::path work = fs::temp_directory_path() / ("hopwise_bands_text_output_" + std::to_string(::getpid()));
  fs::create_directories(work);
  const auto piped = testing::RunProcess(
      HOPWISE_BINARY, {"bands", "--tx", "48.4,123.3", "--rx", "51.5,0.1", "--from", "15", "--to", "17"}, work, "", {});
  ASSERT_EQ(piped.exitStatus, 0) << piped.err;
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);

  const std::string file = (work / "chart.txt").string();
  const std::vector<std::string> words = {"bands", "--tx", "48.4,123.3", "--rx",     "51.5,0.1", "--from",
                                          "15",    "--to", "17",         "--output", file};
  cli::CommandEnvironment environment;
  environment.colourTerminal = true;
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunSubcommand(words, environment, out, err), 0) << err.str();
  const std::string written = testing::ReadFile(file);
  EXPECT_NE(written.find("BAND CHART"), std::string::npos);
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
  fs::remove_all(work);
}

}  // namespace
}  // namespace hopwise

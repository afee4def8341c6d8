// The library's answers are the program's: the same report texts as the one-shot commands print, the same
// numbers as their CSV; bad inputs are refused with a readable error; results do not depend on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hopwise/hopwise.h"
#include "hopwise/operator_units.h"
#include "support/run_process.h"
#include "support/test_folder.h"

namespace hopwise::api {
namespace {

namespace fs = std::filesystem;

// The path the tests start from. Longitudes count west as positive, so 123.3 and 0.1 both lie west
// of Greenwich. The date and the places must stay equal to those of kPathOptions, or the
// comparisons with the program's output set two different paths side by side. The flux of 150 has
// no option there, so those comparisons also hold the commands' default flux to this figure.
PathRequest VictoriaLondon(PathDirection direction = PathDirection::kShort) {
  PathRequest request;
  request.transmitter = Place{"Victoria", 48.4f, 123.3f};
  request.receiver = Place{"London", 51.5f, 0.1f};
  request.date = Date{1990, 6, 21};
  request.direction = direction;
  request.solar = SolarActivity::FromFlux(150.0f);
  return request;
}

// VictoriaLondon() as a person types it. Direction and flux are left to the commands' defaults,
// and a long-path case adds --long itself.
const std::vector<std::string> kPathOptions = {"--tx",   "48.4,123.3,Victoria", "--rx", "51.5,0.1,London",
                                               "--date", "1990-06-21"};

// Gives each test a folder of its own, made before it and removed after it, in which the built
// program is run. Tests that call only the library use plain TEST and need none of this.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { work_ = testing::FreshTestFolder("hopwise_api_"); }
  void TearDown() override { fs::remove_all(work_); }

  // Runs the program with the path options put after the command and its own options, and returns
  // what it printed. A bad exit status is recorded with the program's error text, but the output
  // is still returned, so the caller's comparison fails as well.
  std::string Command(std::vector<std::string> args) {
    args.insert(args.end(), kPathOptions.begin(), kPathOptions.end());
    // HOPWISE_DATE is a December day while --date asks for a June one, so a command that took its
    // date from the environment would print a different report.
    const auto result = testing::RunProcess(HOPWISE_BINARY, args, work_, "",
                                            {{"HOPWISE_DATE", "2026-12-22"}, {"TMPDIR", work_.string()}});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return result.out;
  }
  fs::path work_;
};

// Texts are compared whole, so a changed space or line end in either the library or the command
// fails here. The hop MUFs are asked for twice: once with only a time, which compares the defaults
// of both sides, and once with a hop count and an angle given.
TEST_F(LibraryTest, ReportTextsEqualTheOneShotCommands) {
  const Path path = SetUpPath(VictoriaLondon());
  EXPECT_EQ(SunReportText(path), Command({"sun"}));
  EXPECT_EQ(HourlyMufReportText(path, ComputeHourlyMuf(path)), Command({"muf"}));
  EXPECT_EQ(HopMufsText(ComputeHopMufs(path, 13.5f)), Command({"hops", "--time", "13.5"}));
  EXPECT_EQ(HopMufsText(ComputeHopMufs(path, 6.0f, 3.0f, 12.0f)),
            Command({"hops", "--time", "6", "--hops", "3", "--angle", "12"}));
}

// The text answers are made in memory: no temporary file is needed, so an unusable temporary folder changes
// nothing.
TEST_F(LibraryTest, TextAnswersNeedNoTemporaryFolder) {
  // The arguments are put together here because Command() always points TMPDIR at the test's
  // folder, and this run needs one that does not exist.
  std::vector<std::string> args = {"muf"};
  args.insert(args.end(), kPathOptions.begin(), kPathOptions.end());
  const auto result = testing::RunProcess(HOPWISE_BINARY, args, work_, "",
                                          {{"HOPWISE_DATE", "2026-12-22"}, {"TMPDIR", "/nonexistent"}});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const Path path = SetUpPath(VictoriaLondon());
  EXPECT_EQ(result.out, HourlyMufReportText(path, ComputeHourlyMuf(path)));
  // The exit status alone would not show a warning, so the error stream must be empty too.
  EXPECT_EQ(result.err, "");
}

// Each case says the same thing twice, as request fields and as options, and the two must be
// changed together. What a case leaves out of its options must equal the command's default: the
// first gives only --freq, so its 0, 23 and 1 stand for the default window and step.
TEST_F(LibraryTest, PredictionTextsEqualTheOneShotCommands) {
  struct Case {
    PathDirection direction;
    Method method;
    Modes modes;
    float frequencyMhz, start, end, step;
    std::vector<std::string> options;
  };
  // The second case ends at 4 after starting at 20, so its window passes midnight. The zone cases
  // take the long path, because the short one of about 7600 km is below the 8000 km that method
  // needs.
  const std::vector<Case> cases = {
      {PathDirection::kShort, Method::kRay, Modes::kBest, 14.2f, 0, 23, 1, {"--freq", "14.2"}},
      {PathDirection::kShort,
       Method::kRay,
       Modes::kAll,
       7.1f,
       20,
       4,
       2,
       {"--freq", "7.1", "--all-modes", "--from", "20", "--to", "4", "--step", "2"}},
      {PathDirection::kLong,
       Method::kZone,
       Modes::kBest,
       21.2f,
       0,
       23,
       3,
       {"--freq", "21.2", "--long", "--method", "zone", "--step", "3"}},
      {PathDirection::kLong,
       Method::kZoneSkewed,
       Modes::kBest,
       10.12f,
       6,
       18,
       1.5f,
       {"--freq", "10.12", "--long", "--method", "zone-skew", "--from", "6", "--to", "18", "--step", "1.5"}},
  };
  for (const Case& c : cases) {
    // options[1] is the frequency, and a third option is there only in the longer cases: the
    // traces read "14.2", "7.1 --all-modes", "21.2 --long" and "10.12 --long".
    SCOPED_TRACE(c.options[1] + (c.options.size() > 2 ? " " + c.options[2] : ""));
    const Path path = SetUpPath(VictoriaLondon(c.direction));
    PredictionRequest request = DefaultPredictionRequest(c.frequencyMhz);
    request.method = c.method;
    request.modes = c.modes;
    request.startHourUtc = c.start;
    request.endHourUtc = c.end;
    request.stepHours = c.step;
    const Prediction prediction = Predict(path, request);
    // Without a computed outcome and at least one row, the text comparison below could pass on two
    // reports that hold no prediction.
    ASSERT_EQ(prediction.outcome, PredictionOutcome::kComputed);
    ASSERT_FALSE(prediction.rows.empty());
    std::vector<std::string> args = {"predict"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(PredictionReportText(path, request, prediction), Command(args));
  }
}

TEST_F(LibraryTest, RowsHoldTheNumbersOfTheCsv) {
  const Path path = SetUpPath(VictoriaLondon());
  const Prediction prediction = Predict(path, DefaultPredictionRequest(14.2f));
  const auto lines = testing::CsvRows(Command({"predict", "--freq", "14.2", "--format", "csv"}));
  // One line more than the rows, for the header. The loop below relies on this when it reads line
  // i + 1 for row i.
  ASSERT_EQ(lines.size(), prediction.rows.size() + 1);
  const auto field = [&](std::size_t line, const std::string& name) {
    const auto& header = lines.front();
    // Columns are found by name, so their order may change. For a name not in the header the index
    // is the header's length, and at() then throws on a row of that length instead of reading past
    // its end.
    return lines[line].at(static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin()));
  };
  for (std::size_t i = 0; i < prediction.rows.size(); ++i) {
    const PredictionRow& row = prediction.rows[i];
    // Exact equality is meant: the CSV must write enough digits for the text to read back as the
    // very same float.
    EXPECT_EQ(std::stof(field(i + 1, "time_utc")), row.timeUtc);
    // A row that shows no values has an empty mode field in the CSV, and its numbers are not
    // compared.
    EXPECT_EQ(field(i + 1, "mode"), row.showsValues ? row.mode : "");
    if (row.showsValues) {
      EXPECT_EQ(std::stof(field(i + 1, "days")), row.days);
      EXPECT_EQ(std::stoi(field(i + 1, "days_percent")), row.daysPercent);
      EXPECT_EQ(field(i + 1, "quality_stars"), row.qualityStars);
    }
  }
}

// Distance and bearing are checked with wide margins, as a sanity check of the path rather than of
// the last digit. The grey line is checked for agreement between the figures, the report and the
// hourly flags.
TEST(Library, PathFiguresAndGreyLine) {
  const Path path = SetUpPath(VictoriaLondon());
  const PathFigures& f = path.Figures();
  EXPECT_EQ(f.transmitter.name, "Victoria");
  EXPECT_NEAR(f.distanceKm, 7600.0f, 100.0f);
  EXPECT_NEAR(f.txBearingDeg, 30.0f, 10.0f);
  EXPECT_TRUE(f.transmitterSun.valid);
  EXPECT_TRUE(f.receiverSun.valid);
  // The opening the sun report names is the one the figures hold.
  const std::string text = SunReportText(path);
  // Two truths are compared, so it fails both when the report names an opening the figures lack
  // and when it is silent about one they hold.
  EXPECT_EQ(text.find("POSSIBLE GRAYLINE OPENING") != std::string::npos, !f.graylineOpenings.empty());

  EXPECT_EQ(ChartCaptionOf(path).pathLine,
            "Victoria TO London, SHORT PATH, " + std::to_string(static_cast<int>(std::lround(f.distanceKm))) + " KM");
  // Hours 0 to 23 put each hour at the index of the same number, which lets the loop use the hour
  // as the index.
  const std::vector<bool> grey = GraylineHours(path, HoursFromTo(0, 23));
  for (int hour = 0; hour < 24; ++hour) {
    bool overlapped = false;
    for (const MinuteWindow& w : f.graylineOpenings) overlapped = overlapped || OpeningOverlapsHour(w, hour);
    EXPECT_EQ(grey[static_cast<std::size_t>(hour)], overlapped) << hour;
  }

  const Path longPath = SetUpPath(VictoriaLondon(PathDirection::kLong));
  // The two directions together make one full circle of 40074 km, so about 7600 km one way leaves
  // about 32474 km the other.
  EXPECT_FLOAT_EQ(longPath.Figures().distanceKm, 40074.0f - f.distanceKm);

  // Midsummer near the pole: no sunset, no grey line there.
  PathRequest polar = VictoriaLondon();
  // Only the receiver is moved, to 82.5 degrees north in June. One end without a sunset is enough
  // to leave the path with no opening.
  polar.receiver = Place{"Alert", 82.5f, 62.3f};
  EXPECT_FALSE(SetUpPath(polar).Figures().receiverSun.valid);
  EXPECT_TRUE(SetUpPath(polar).Figures().graylineOpenings.empty());
}

// A path too short for the method is reported through the outcome with no rows, not thrown as
// InvalidInput, so a caller must look at the outcome before reading rows.
TEST(Library, ZoneMethodOnAShortPathIsAnOutcome) {
  const Path path = SetUpPath(VictoriaLondon());
  PredictionRequest request = DefaultPredictionRequest(14.2f);
  request.method = Method::kZone;
  const Prediction prediction = Predict(path, request);
  EXPECT_EQ(prediction.outcome, PredictionOutcome::kZonePathTooShort);
  EXPECT_TRUE(prediction.rows.empty());
}

// The field a refusal names, or "accepted" when the call goes through.
std::string RefusedField(const std::function<void()>& call) {
  try {
    // Only InvalidInput is turned into a field name; an exception of another kind leaves this
    // function and fails the test.
    call();
  } catch (const InvalidInput& error) {
    // The message must be the bare reason, with no field name put before it, since front ends can
    // take the field from Field().
    EXPECT_STREQ(error.what(), error.Reason().c_str());
    return error.Field();
  }
  return "accepted";
}

TEST(Library, RefusesInputsItCannotUseNamingTheInput) {
  // Changes one thing in a request that is otherwise good, so the field named can only come from
  // that change. The request is captured by value because the call is made later, when this
  // lambda's local is gone.
  const auto setUpWith = [](auto change) {
    PathRequest request = VictoriaLondon();
    change(request);
    return [request] { (void)SetUpPath(request); };
  };
  const Path path = SetUpPath(VictoriaLondon());
  // As setUpWith, for predictions. The path is captured by reference and must outlive the list of
  // cases.
  const auto predictWith = [&](auto change) {
    PredictionRequest request = DefaultPredictionRequest(14.2f);
    change(request);
    return [&path, request] { (void)Predict(path, request); };
  };
  // Every ordered comparison with NaN is false, so a range check written as "below the least or
  // above the most" would let it through.
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  // The expected field comes first, then the call. A refused flux is named "ssn", like a sunspot
  // number, and a receiver at the transmitter's own place is put down to "rx".
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"rx", setUpWith([](PathRequest& r) { r.receiver.latitudeDeg = 91.0f; })},
      {"tx", setUpWith([](PathRequest& r) { r.transmitter.longitudeDeg = kNan; })},
      {"date", setUpWith([](PathRequest& r) {
         r.date = Date{1949, 12, 31};
       })},
      {"date", setUpWith([](PathRequest& r) {
         // 1990 is not a leap year, so the date has a valid year, month and day number and is
         // still no day of the calendar.
         r.date = Date{1990, 2, 29};
       })},
      {"rx", setUpWith([](PathRequest& r) { r.receiver = r.transmitter; })},
      {"ssn", setUpWith([](PathRequest& r) { r.solar = SolarActivity::FromSunspotNumber(2000.0f); })},
      {"ssn", setUpWith([](PathRequest& r) { r.solar = SolarActivity::FromFlux(-1000.0f); })},
      {"ssn", setUpWith([](PathRequest& r) { r.solar = SolarActivity::FromFlux(63.6f); })},
      {"ssn", setUpWith([](PathRequest& r) { r.solar = SolarActivity::FromSunspotNumber(-1.0f); })},
      // The flux of no sunspots is the least taken.
      {"accepted", setUpWith([](PathRequest& r) { r.solar = SolarActivity::FromFlux(kLeastFluxSfu); })},
      {"freq", predictWith([](PredictionRequest& r) { r.station.frequencyMhz = 0.0f; })},
      {"power", predictWith([](PredictionRequest& r) { r.station.powerKw = 0.0f; })},
      {"rx-gain", predictWith([](PredictionRequest& r) { r.station.receiver.gainDbd = kNan; })},
      {"step", predictWith([](PredictionRequest& r) { r.stepHours = 0.0f; })},
      {"from", predictWith([](PredictionRequest& r) { r.startHourUtc = 23.5f; })},
      {"to", predictWith([](PredictionRequest& r) { r.endHourUtc = std::numeric_limits<float>::infinity(); })},
      {"time", [&] { (void)ComputeHopMufs(path, 25.0f); }},
      {"hops", [&] { (void)ComputeHopMufs(path, 12.0f, 0.0f); }},
      {"locator", [] { (void)PlaceOfLocator("JO0"); }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The index is traced because field names repeat: "ssn" alone stands for four cases.
    SCOPED_TRACE(i);
    EXPECT_EQ(RefusedField(cases[i].second), cases[i].first);
  }
  // ... and gives a sunspot number of 0, not a little below.
  EXPECT_EQ(SolarActivity::FromFlux(kLeastFluxSfu).sunspotNumber, 0.0f);
  // A NUL in a quoted input once ended the message there.
  try {
    (void)PlaceOfLocator(std::string("JO\0b", 4));
    ADD_FAILURE();
  } catch (const InvalidInput& error) {
    // The string was made with its length of 4, as a plain literal would stop at the NUL. The
    // message shows that byte as the four characters \x00, so the text after it is kept.
    EXPECT_EQ(std::string(error.what()), "'JO\\x00b' is not a locator: the third and fourth characters are digits");
  }
  try {
    (void)Predict(path, PredictionRequest{});
    FAIL() << "a frequency of 0 MHz was accepted";
  } catch (const Error& error) {
    // A request left as constructed has a frequency of 0. The refusal is caught here as Error, the
    // wider type a caller may choose to handle.
    EXPECT_STREQ(error.what(), "the frequency must be above 0 MHz and at most 1000 MHz");
  }
}

// The refusals name the bounds in the figures a person types ("-24..23", "0.01", "63.7"), written from the
// bounds themselves.
TEST(Library, RefusalsShowTheBoundsAsTyped) {
  const Path path = SetUpPath(VictoriaLondon());
  const auto reasonOf = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const InvalidInput& error) {
      return error.Reason();
    }
    // Written as a std::string because both returns of the lambda must have the same type for its
    // return type to be deduced.
    return std::string("accepted");
  };
  const auto setUpWith = [](auto change) {
    PathRequest request = VictoriaLondon();
    change(request);
    return [request] { (void)SetUpPath(request); };
  };
  const auto predictWith = [&](auto change) {
    PredictionRequest request = DefaultPredictionRequest(14.2f);
    change(request);
    return [&path, request] { (void)Predict(path, request); };
  };
  // Most values lie just past a bound, such as 24.5 against 24 or 63.6 against 63.7, so a bound
  // moved even slightly changes the outcome or the message.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"the receiver's latitude must be within 90 degrees north or south",
       setUpWith([](PathRequest& r) { r.receiver.latitudeDeg = 91.0f; })},
      {"the transmitter's longitude must be within 180 degrees east or west",
       setUpWith([](PathRequest& r) { r.transmitter.longitudeDeg = -180.5f; })},
      {"the date must be a day of the calendar from 1950 to 9999",
       setUpWith([](PathRequest& r) { r.date = Date{1949, 12, 31}; })},
      {"the sunspot number must be within 0..1000 and the flux 63.7 or more (and give one in that range)",
       setUpWith([](PathRequest& r) { r.solar = SolarActivity::FromFlux(63.6f); })},
      {"the start must be within -24..23 UTC", predictWith([](PredictionRequest& r) { r.startHourUtc = -24.5f; })},
      {"the end must be 24 UTC or earlier", predictWith([](PredictionRequest& r) { r.endHourUtc = 24.5f; })},
      {"the step must not be 0 (at least 0.01 h)", predictWith([](PredictionRequest& r) { r.stepHours = 0.005f; })},
      {"the time must be 0..24 UTC", [&] { (void)ComputeHopMufs(path, 24.5f); }},
      {"the hop count must be above 0 and at most 1000", [&] { (void)ComputeHopMufs(path, 12.0f, 1001.0f); }},
  };
  for (const auto& [reason, call] : cases) EXPECT_EQ(reasonOf(call), reason);
}

// A chart cell is the prediction of that hour, whatever the thread count; many threads may share one path.
TEST(Library, BandCellsArePredictionsOnAnyThreads) {
  const Path path = SetUpPath(VictoriaLondon());
  BandChartRequest request = DefaultBandChartRequest();
  // The window passes midnight: 22, 23, 0, 1, 2, 3, which are the 6 hours counted in the check of
  // the cells below.
  request.hoursUtc = HoursFromTo(22, 3);
  const BandChart one = ComputeBandChart(path, request, 1);
  const BandChart many = ComputeBandChart(path, request, 8);
  ASSERT_EQ(one.cells.size(), kBandCount * 6);
  const HourlyMuf muf = ComputeHourlyMuf(path);
  for (std::size_t band = 0; band < kBandCount; ++band) {
    for (std::size_t c = 0; c < one.hoursUtc.size(); ++c) {
      PredictionRequest hour = DefaultPredictionRequest(AmateurBands()[band].frequencyMhz);
      // Start and end are the same hour, so the first row of the prediction is the one that
      // belongs to the cell.
      hour.startHourUtc = hour.endHourUtc = static_cast<float>(one.hoursUtc[c]);
      const Prediction alone = Predict(path, hour);
      ASSERT_FALSE(alone.rows.empty());
      EXPECT_EQ(one.Cell(band, c).mode, alone.rows.front().mode);
      EXPECT_EQ(one.Cell(band, c).days, alone.rows.front().days);
      EXPECT_EQ(one.Cell(band, c).signalDb, alone.rows.front().signalDb);
      // Signals are compared exactly, so the work of a cell must not depend on which thread does
      // it or in what order.
      EXPECT_EQ(many.Cell(band, c).signalDb, alone.rows.front().signalDb);
      // The chart's MUF goes by column and the hourly one by hour of the day: column 2 of this
      // window is hour 0.
      EXPECT_EQ(one.mufMhz[c], muf.mufMhz[static_cast<std::size_t>(one.hoursUtc[c])]);
    }
  }

  const PredictionRequest request20m = DefaultPredictionRequest(14.2f);
  const Prediction reference = Predict(path, request20m);
  std::vector<Prediction> results(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the vector has its full size before the first
  // thread starts, so the references stay good. The path and the request are shared and only read.
  for (Prediction& result : results) threads.emplace_back([&] { result = Predict(path, request20m); });
  // All threads are joined before a result is read; the comparison below depends on it.
  for (std::thread& thread : threads) thread.join();
  for (const Prediction& result : results) {
    ASSERT_EQ(result.rows.size(), reference.rows.size());
    for (std::size_t i = 0; i < result.rows.size(); ++i) EXPECT_EQ(result.rows[i].signalDb, reference.rows[i].signalDb);
  }
}

TEST(Library, DefaultStationsAndBands) {
  const Station high = DefaultStation(14.2f);
  EXPECT_EQ(high.transmitter.polarisation, Polarisation::kHorizontal);
  EXPECT_EQ(high.transmitter.heightM, 20.0f);
  EXPECT_EQ(high.transmitter.gainDbd, 8.0f);
  EXPECT_EQ(high.receiver.gainDbd, 6.0f);
  EXPECT_EQ(high.powerKw, 1.0f);
  // 7.3 MHz is the limit itself, and it still gets the vertical antenna, so the limit counts as
  // part of the lower range.
  const Station low = DefaultStation(7.3f);
  EXPECT_EQ(low.transmitter.polarisation, Polarisation::kVertical);
  EXPECT_EQ(low.receiver.heightM, 0.0f);
  EXPECT_EQ(AmateurBands().front().name, "160M");
  EXPECT_EQ(AmateurBands().back().frequencyMhz, 28.5f);
  EXPECT_EQ(PathDirectionText(PathDirection::kLong), "LONG");
  EXPECT_EQ(PolarisationText(Polarisation::kIsotropic), "ISOTROPIC");
}

}  // namespace
}  // namespace hopwise::api

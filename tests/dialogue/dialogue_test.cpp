#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialogue/dialogues.h"
#include "dialogue/program.h"
#include "dialogue/report_devices.h"
#include "platform/failure.h"
#include "platform/location_file.h"
#include "support/failing_sink.h"
#include "support/run_process.h"
#include "support/scripted_session.h"
#include "support/test_folder.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("hopwise_dialogue_");
    environment_.locationFile = dir_ / "HOPWISE.QTH";
    environment_.today = CalendarDate{22, 12, 2026};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  AppEnvironment environment_;
};

// Answers of a first pass: no stored QTH, the named transmitter, receiver, date, short path.
constexpr const char* kFirstPassStoring =
    "N\nHome Station\n-33.9\n-151.2\nY\n"  // transmitter, stored
    "Tokyo\n35.7\n-139.7\n"                // receiver
    "21\n6\n1990\n"                        // date
    "S\n";

TEST_F(DialogueTest, FirstPassStoresTheTransmitterAndReadsItBackExactly) {
  ScriptedSession session(kFirstPassStoring);
  ProgramState state;
  TakeLocationsDateAndPath(session.console(), state, environment_);
  EXPECT_EQ(state.transmitter.name, "Home Station");
  EXPECT_EQ(state.pathDirection, PathDirection::kShort);
  EXPECT_EQ(state.date.monthName, "JUN");
  EXPECT_FLOAT_EQ(state.date.fractionalMonth, 6.0f + 21.0f / 31.0f);

  std::ifstream in(environment_.locationFile, std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(line, "\"Home Station\"-33.9 -151.2 \r\n");

  // After a restart the empty answer reads the stored location back.
  ScriptedSession second("\nTokyo\n35.7\n-139.7\n\n\n\n\n");
  ProgramState fresh;
  TakeLocationsDateAndPath(second.console(), fresh, environment_);
  EXPECT_EQ(fresh.transmitter.name, "Home Station");
  EXPECT_EQ(fresh.transmitter.latitudeDeg, -33.9f);
  EXPECT_EQ(fresh.transmitter.longitudeDeg, -151.2f);
  const std::string transcript = second.Transcript();
  EXPECT_NE(transcript.find("USE TRANSMITTER QTH STORED ON DISK? (Y/N) Y\n\nTRANSMITTER LOCATION:  Home Station\n"
                            "TRANSMITTER LATITUDE:  -33.9\nTRANSMITTER LONGITUDE: -151.2\n"),
            std::string::npos)
      << transcript;
  // Empty date answers take the system date, echoed after the prompt.
  EXPECT_EQ(fresh.date.day, 22);
  EXPECT_EQ(fresh.date.month, 12);
  EXPECT_EQ(fresh.date.year, 2026);
  EXPECT_NE(transcript.find("DAY (1-31)?  22\n"), std::string::npos);
}

TEST_F(DialogueTest, LocationLineRoundTripsNamesAndExponentValues) {
  const StoredLocation cases[] = {
      {"Victoria", 48.2f, 123.3f},
      {"Cape Town, South", -33.92f, -18.42f},
      {"Tiny", 1.0e-9f, -2.5e-12f},
  };
  EXPECT_EQ(LocationFileLine(cases[0]), "\"Victoria\" 48.2  123.3 \r\n");
  for (const StoredLocation& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLocationFile(environment_.locationFile, c);
    const StoredLocation back = ReadLocationFile(environment_.locationFile);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.latitudeDeg, c.latitudeDeg);
    EXPECT_EQ(back.longitudeDeg, c.longitudeDeg);
  }
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(DialogueTest, DefaultTransmitterNamesAndQuotesAreHandled) {
  // A name holding a double quote cannot be stored and is refused; the empty name gives the default.
  ScriptedSession session("N\nab\"c\n\nRx\n10\n20\n1\n1\n2000\nL\n");
  ProgramState state;
  TakeLocationsDateAndPath(session.console(), state, environment_);
  EXPECT_EQ(state.transmitter.name, "Victoria");
  EXPECT_EQ(state.transmitter.latitudeDeg, 48.2f);
  EXPECT_EQ(state.transmitter.longitudeDeg, 123.3f);
  EXPECT_EQ(state.pathDirection, PathDirection::kLong);
  const std::string transcript = session.Transcript();
  EXPECT_NE(transcript.find("NAME THE TRANSMITTER LOCATION  ab\"c\nRedo from start\nNAME THE TRANSMITTER LOCATION  "
                            "Victoria\nLATITUDE = 48.2\nLONGITUDE = 123.3\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("STORE THIS"), std::string::npos);
}

TEST_F(DialogueTest, DatePartsAndPathDirectionAreAskedAgain) {
  // Day 0 takes the system date; 32 and -1 are asked again; year 1949 is asked again; "short" in lower case
  // is not accepted, "s" is.
  ScriptedSession session("N\n\nRx\n10\n20\n32\n-1\n31\n13\n2\n1949\n1980\nshort\ns\n");
  ProgramState state;
  TakeLocationsDateAndPath(session.console(), state, environment_);
  EXPECT_EQ(state.date.day, 31);
  EXPECT_EQ(state.date.month, 2);
  EXPECT_EQ(state.date.year, 1980);
  EXPECT_EQ(state.pathDirection, PathDirection::kShort);
  const std::string transcript = session.Transcript();
  // A refused direction is asked again on the same line, which wraps at column 80.
  EXPECT_NE(transcript.find("(L/S)? shortDO YOU WANT LONG OR SHORT PATH (L/S)?\n s\n"), std::string::npos)
      << transcript;
}

TEST_F(DialogueTest, SecondPassOffersTheCurrentReceiverAndDate) {
  ScriptedSession session(std::string(kFirstPassStoring) + "\n\nL\n");
  ProgramState state;
  TakeLocationsDateAndPath(session.console(), state, environment_);
  TakeLocationsDateAndPath(session.console(), state, environment_);
  const std::string whole = session.Transcript();
  const std::string transcript = whole.substr(whole.find("CURRENT RECEIVER"));
  EXPECT_NE(transcript.find("CURRENT RECEIVER LOCATION IS Tokyo\n                 LATITUDE     35.7\n"
                            "                 LONGITUDE   -139.7\nDO YOU WISH TO CHANGE THIS? (Y/N) N\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("CURRENT DATE IS  21 JUN 1990\nDO YOU WISH TO CHANGE THIS? (Y/N) N\n"), std::string::npos);
  EXPECT_EQ(transcript.find("USE TRANSMITTER"), std::string::npos);
  EXPECT_EQ(transcript.find("SUNRISE AT"), std::string::npos);  // no new date, no extra sun report
  EXPECT_EQ(state.pathDirection, PathDirection::kLong);
}

TEST_F(DialogueTest, ReceiverAtTheTransmitterIsAskedAgain) {
  ScriptedSession session("N\nHere\n10\n20\nN\nSame\n10\n20\nOther\n11\n20\n1\n1\n2000\n\n");
  ProgramState state;
  TakeLocationsDateAndPath(session.console(), state, environment_);
  EXPECT_EQ(state.receiver.name, "Other") << session.Transcript();
  EXPECT_NE(session.Transcript().find("THE RECEIVER IS AT THE TRANSMITTER LOCATION"), std::string::npos);
}

TEST(SolarDialogueTest, OptionsDefaultsAndConversions) {
  SolarActivity solar;
  ScriptedSession session("\n\n");
  TakeSolarActivity(session.console(), solar);
  EXPECT_EQ(solar.fluxSfu, 150.0f);
  EXPECT_NEAR(solar.sunspotNumber, 104.70f, 0.01f);
  EXPECT_NE(session.Transcript().find("WHICH OPTION? 2\n\nSOLAR FLUX?  150\n"), std::string::npos);

  // Second pass: the pair is shown; "y" leads to the options; sunspot number 100 gives about 146.
  ScriptedSession second("y\n1\n100\n");
  TakeSolarActivity(second.console(), solar);
  EXPECT_EQ(solar.sunspotNumber, 100.0f);
  EXPECT_NEAR(solar.fluxSfu, 145.7f, 0.01f);
  EXPECT_NE(second.Transcript().find("CURRENT SOLAR RADIATION: FLUX = 150 SUNSPOT # = 104.7034"), std::string::npos);

  // An empty answer keeps the pair, and so does option 3 once a pair is held; with nothing held option 3 is
  // asked again; a negative flux is asked again.
  ScriptedSession third("\ny\n3\n");
  TakeSolarActivity(third.console(), solar);
  TakeSolarActivity(third.console(), solar);
  EXPECT_EQ(solar.sunspotNumber, 100.0f);
  SolarActivity none;
  ScriptedSession fourth("3\n1\n50\n");
  TakeSolarActivity(fourth.console(), none);
  EXPECT_EQ(none.sunspotNumber, 50.0f);
  EXPECT_NE(fourth.Transcript().find("WHICH OPTION? 3\nRedo from start\nWHICH OPTION? 1\n"), std::string::npos);
  none = SolarActivity{};
  // Sunspot numbers beyond the fitted range of the model overflow its figures: asked again.
  ScriptedSession huge("1\n5000\n1e30\n250\n");
  TakeSolarActivity(huge.console(), none);
  EXPECT_EQ(none.sunspotNumber, 250.0f);
  none = SolarActivity{};
  ScriptedSession fifth("2\n-100\n70\n");
  TakeSolarActivity(fifth.console(), none);
  EXPECT_EQ(none.fluxSfu, 70.0f);
  EXPECT_GT(none.sunspotNumber, 0.0f);
}

TEST(MethodMenuTest, ChoicesAndFlags) {
  struct Case {
    const char* answers;
    Method method;
    bool zone;
    bool skew;
  };
  const Case cases[] = {{"\n", Method::kRay, false, false},
                        {"4\n-1\n2\n", Method::kZone, true, false},
                        {"3\n", Method::kZoneSkewed, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    ScriptedSession session(c.answers);
    RunOptions run;
    ChoosePredictionMethod(session.console(), run);
    EXPECT_EQ(run.method, c.method);
    EXPECT_EQ(run.ZoneMethod(), c.zone);
    EXPECT_EQ(run.SkewedPaths(), c.skew);
  }
  ScriptedSession session("\n");
  RunOptions run;
  ChoosePredictionMethod(session.console(), run);
  EXPECT_EQ(session.Line(6), "WHICH OPTION? 1");
}

// The spine: menu validation, a choice that selects no function, restart, the missing and the malformed file.
TEST_F(DialogueTest, MenuValidationRestartAndExit) {
  ScriptedSession session("0\n9\nword\n\n2.0\nN\n\nRx\n1\n2\n1\n1\n2000\n\n\n\n3\n4\n");
  EXPECT_EQ(RunProgram(session.console(), environment_), 0);
  const std::string transcript = session.Transcript();
  EXPECT_NE(transcript.find("WHICH CHOICE? 0\nWHICH CHOICE? 9\nWHICH CHOICE? word\nWHICH CHOICE?\nWHICH CHOICE? 2.0"),
            std::string::npos)
      << transcript;
  // "2.0" runs the setup sequence and returns to the menu; "3" shows the title screen again; "4" exits.
  std::size_t titles = 0;
  for (std::size_t at = transcript.find("HOPWISE PROPAGATION PROGRAM"); at != std::string::npos;
       at = transcript.find("HOPWISE PROPAGATION PROGRAM", at + 1)) {
    ++titles;
  }
  EXPECT_EQ(titles, 2u);
  EXPECT_EQ(session.backend().KeyWaits(), 2);
}

TEST_F(DialogueTest, MissingLocationFileIsReportedAndAskedAgain) {
  ScriptedSession session("1.5\n\nN\n\nRx\n1\n2\n1\n1\n2000\n\n\n\n4\n");
  EXPECT_EQ(RunProgram(session.console(), environment_), 0);
  const std::string transcript = session.Transcript();
  EXPECT_NE(
      transcript.find("USE TRANSMITTER QTH STORED ON DISK? (Y/N) Y\nFILE `HOPWISE.QTH' NOT FOUND ON DEFAULT "
                      "DRIVE.\n\nPRESS ANY KEY TO CONTINUE.\n\f\n\f\nUSE TRANSMITTER QTH STORED ON DISK? (Y/N) N"),
      std::string::npos)
      << transcript;
}

TEST_F(DialogueTest, MalformedLocationFileEndsTheProgramWithTheFailureReport) {
  {
    std::ofstream out(environment_.locationFile, std::ios::binary);
    out << "\"Cut short\" 48.2";
  }
  ScriptedSession session("1\nY\n");
  EXPECT_EQ(RunProgram(session.console(), environment_), 1);
  const std::string transcript = session.Transcript();
  EXPECT_NE(transcript.find("\nERROR NUMBER = 62\nLAST LINE NUMBER = 1430\n"
                            "NO CORRECTIVE ACTION DEFINED, PROGRAM TERMINATING\n"),
            std::string::npos)
      << transcript;
}

// A printer or report file that fails while the results are written ends the program through the failure
// handler, with the code and step of the device; the screen is not affected.
TEST_F(DialogueTest, DeviceThatFailsWhileWritingEndsTheProgramWithTheFailureReport) {
  // The session of a best-mode prediction that offers its results on a device (the golden session's answers).
  std::string answers = testing::ReadFile(std::filesystem::path(HOPWISE_SOURCE_DIR) / "tests" / "e2e" / "sessions" /
                                          "report_file_cannot_be_created" / "answers.txt");
  answers = answers.substr(0, answers.rfind("F\n"));
  struct Case {
    const char* label;
    std::string device;
    int failingLine;
    const char* report;
  };
  const Case cases[] = {
      {"file at its fifth line", "S\nF\n", 5, "ERROR NUMBER = 61\nLAST LINE NUMBER = 6430\n"},
      {"file when it is closed", "F\n", 0, "ERROR NUMBER = 61\nLAST LINE NUMBER = 6430\n"},
      {"printer at its first line", "P\n", 1, "ERROR NUMBER = 25\nLAST LINE NUMBER = 6410\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const testing::FailingSink* opened = nullptr;
    environment_.openDevice = [&](Console& console, ChannelKind kind,
                                  const ChannelSettings& settings) -> std::unique_ptr<ReportSink> {
      if (kind == ChannelKind::kScreen) return OpenReportDevice(console, kind, settings);
      auto sink = std::make_unique<testing::FailingSink>(kind, c.failingLine);
      opened = sink.get();
      return sink;
    };
    ScriptedSession session(answers + c.device + "N\n");
    EXPECT_EQ(RunProgram(session.console(), environment_), 1);
    ASSERT_NE(opened, nullptr);
    const std::string transcript = session.Transcript();
    EXPECT_NE(transcript.find(std::string("\n") + c.report + "NO CORRECTIVE ACTION DEFINED, PROGRAM TERMINATING\n"),
              std::string::npos)
        << transcript;
  }
}

// With a file folder (the session fuzz target's), a path typed at the file question names a file inside it: an
// absolute path or ".." once wrote wherever they pointed.
TEST_F(DialogueTest, AFileFolderHoldsEveryReportFileTyped) {
  const std::filesystem::path folder = dir_ / "folder";
  const std::filesystem::path outside = dir_ / "outside";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(outside);
  ChannelSettings settings;
  settings.fileFolder = folder;
  struct Case {
    std::string typed;
    std::filesystem::path written;  // inside the folder; empty: the file cannot be made there
  };
  const Case cases[] = {
      {"/report.txt", folder / "report.txt"},
      {"../../up.txt", folder / "up.txt"},
      {"a/../b/./../c.txt", folder / "c.txt"},
      {(outside / "escaped.txt").string(), {}},  // no such folders inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedSession session(c.typed + "\n");
    try {
      auto sink = OpenReportDevice(session.console(), ChannelKind::kFile, settings);
      sink->Write("X");
      sink->Close();
      EXPECT_FALSE(c.written.empty());
      EXPECT_TRUE(std::filesystem::exists(c.written));
    } catch (const ProgramFailure&) {
      EXPECT_TRUE(c.written.empty());
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside));
}

}  // namespace
}  // namespace hopwise

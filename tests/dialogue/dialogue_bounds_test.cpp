// Figures that are no place, no antenna or no sun are asked again, as the prompts refuse any other answer; the
// values just inside the bounds are taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogue/dialogues.h"
#include "dialogue/prediction_dialogues.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

void ExpectIn(const std::string& transcript, const std::string& fragment) {
  EXPECT_NE(transcript.find(fragment), std::string::npos) << "missing:\n" << fragment << "\nin:\n" << transcript;
}

TEST(DialogueBoundsTest, PositionsOffTheEarthAreAskedAgain) {
  AppEnvironment environment;
  environment.locationFile = std::filesystem::temp_directory_path() / "hopwise_bounds_never_written.QTH";
  ScriptedSession session(
      "N\nTx\n91\n90\n-180.5\n180\nN\n"  // transmitter: latitude 91, longitude -180.5 refused
      "Rx\n-90.01\n-90\n181\n-180\n"     // receiver: latitude -90.01, longitude 181 refused
      "1\n1\n2000\nS\n");
  ProgramState state;
  TakeLocationsDateAndPath(session.console(), state, environment);
  EXPECT_EQ(state.transmitter.latitudeDeg, 90.0f);
  EXPECT_EQ(state.transmitter.longitudeDeg, 180.0f);
  EXPECT_EQ(state.receiver.latitudeDeg, -90.0f);
  EXPECT_EQ(state.receiver.longitudeDeg, -180.0f);
  const std::string transcript = session.Transcript();
  ExpectIn(transcript, "IN DECIMAL DEGREES (N=+ S=-) 91\nRedo from start\nIN DECIMAL DEGREES (N=+ S=-) 90\n");
  ExpectIn(transcript, "IN DECIMAL DEGREES (W=+ E=-) -180.5\nRedo from start\nIN DECIMAL DEGREES (W=+ E=-) 180\n");
  ExpectIn(transcript, "IN DECIMAL DEGREES (N=+ S=-)? -90.01\nRedo from start\nIN DECIMAL DEGREES (N=+ S=-)? -90\n");
  ExpectIn(transcript, "IN DECIMAL DEGREES (W=+ E=-)? 181\nRedo from start\nIN DECIMAL DEGREES (W=+ E=-)? -180\n");
}

TEST(DialogueBoundsTest, HeightsBelowGroundGainsOutOfRangeAndHugePowersAreAskedAgain) {
  ScriptedSession session(
      "14\nY\nH\n"
      "-1\n0.5\n"          // transmitter height: below ground refused
      "41\n-31\n-30\n"     // transmitter gain: 41 and -31 refused
      "10001\n10000\n"     // power: above 10,000 kW asked again
      "N\nH\n-5\n0.5\n"    // receiver height
      "-30.5\n40.5\n40\n"  // receiver gain
  );
  StationSetup station;
  TakeStationParameters(session.console(), station);
  EXPECT_EQ(session.backend().LinesRead(), 17);
  EXPECT_EQ(station.txHeightM, 0.5f);
  EXPECT_EQ(station.txGainDbd, -30.0f);
  EXPECT_EQ(station.txPowerKw, 10000.0f);
  EXPECT_EQ(station.txPowerDb, 40.0f);
  EXPECT_EQ(station.rxHeightM, 0.5f);
  EXPECT_EQ(station.rxGainDbd, 40.0f);
  const std::string transcript = session.Transcript();
  ExpectIn(transcript, "HEIGHT IN METERS? -1\nRedo from start\nTRANSMITTER ANTENNA HEIGHT IN METERS? 0.5\n");
  ExpectIn(transcript,
           "GAIN (DBd) 41\nRedo from start\nTRANSMITTER ANTENNA GAIN (DBd) -31\nRedo from start\n"
           "TRANSMITTER ANTENNA GAIN (DBd) -30\n");
  ExpectIn(transcript, "GIVE TRANSMITTER POWER (KW)? 10001\nGIVE TRANSMITTER POWER (KW)? 10000\n");
  ExpectIn(transcript, "RECEIVE ANTENNA HEIGHT IN METERS? -5\nRedo from start\nRECEIVE ANTENNA HEIGHT IN METERS? 0.5\n");
  ExpectIn(transcript, "RECEIVER ANTENNA GAIN (DBd) 40.5\nRedo from start\nRECEIVER ANTENNA GAIN (DBd) 40");
}

// A flux below 63.7, that of no sunspots, once gave a negative sunspot number without a word.
TEST(DialogueBoundsTest, NegativeSunspotNumbersAndTheFluxesThatGiveThemAreAskedAgain) {
  struct Case {
    const char* answers;
    float sunspotNumber;
    float flux;
    const char* fragment;
  };
  const Case cases[] = {
      {"1\n-1\n0\n", 0.0f, 63.7f, "SUNSPOT NUMBER ? -1\nSUNSPOT NUMBER ? 0\n"},
      // 63.7 itself gives 0, not the -3.3e-05 of the formula in single precision.
      {"2\n-0.5\n63.69\n63.7\n", 0.0f, 63.7f, "SOLAR FLUX? -0.5\nSOLAR FLUX? 63.69\nSOLAR FLUX? 63.7\n"},
      {"2\n1\n70\n", SunspotNumberFromFlux(70.0f), 70.0f, "SOLAR FLUX? 1\nSOLAR FLUX? 70\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    ScriptedSession session(c.answers);
    SolarActivity solar;
    TakeSolarActivity(session.console(), solar);
    EXPECT_EQ(solar.sunspotNumber, c.sunspotNumber);
    EXPECT_EQ(solar.fluxSfu, c.flux);
    ExpectIn(session.Transcript(), c.fragment);
  }
}

}  // namespace
}  // namespace hopwise

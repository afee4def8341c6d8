/*
 * Asks for the frequency, fills the station record with the defaults for it, shows them and, if
 * the operator wants changes, asks for the transmit antenna and power and then the receive
 * antenna. Answers go straight into the caller's record, which already holds a full set of
 * defaults when the operator changes nothing. An empty or 0 answer can stand for a default, which
 * is then echoed, while an antenna type that is not recognised is kept as text beside its kind.
 */
#include <cmath>
#include <limits>
#include <string>

#include "dialogue/dialogues.h"
#include "dialogue/prediction_dialogues.h"
#include "console/input.h"
#include "hopwise/bounds.h"
#include "report/report_header.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr float kDefaultFrequencyMhz = 14.2f;

// The largest finite float, so a height has a lower limit but in effect no upper one.
constexpr float kAnyHeightM = std::numeric_limits<float>::max();
constexpr float kAnyNumber = std::numeric_limits<float>::max();

// A number within lowest..highest asked on the same line; 0 (or blank) is replaced by `fallback` and echoed when
// `useFallback`.
float AskWithDefault(Console& console, std::string_view prompt, PromptStyle style, bool useFallback, float fallback,
                     float lowest = -kAnyNumber, float highest = kAnyNumber) {
  // The limits are checked on the answer, not on the fallback: where 0 asks for the default, 0
  // must itself lie within lowest..highest to get through.
  float value = AskNumberWithin(console, prompt, style, lowest, highest);
  if (value == 0.0f && useFallback) {
    value = fallback;
    EchoDefault(console, FreeFormat(value));
  }
  return value;
}

void ShowStation(Console& console, const StationSetup& station) {
  console.EndLine();
  console.Write("TRANSMIT ANTENNA " +
                std::string(PolarisationText(station.txPolarisation, station.txPolarisationAnswer)) + ", HEIGHT" +
                FreeFormat(station.txHeightM) + "METERS, POWER" + FreeFormat(station.txPowerKw) + "KW");
  console.EndLine();
  console.Write("RECEIVE  ANTENNA " +
                std::string(PolarisationText(station.rxPolarisation, station.rxPolarisationAnswer)) + ", HEIGHT" +
                FreeFormat(station.rxHeightM) + "METERS");
  console.EndLine();
}

void ChangeTransmitter(Console& console, StationSetup& station) {
  console.EndLine();
  std::string polarisation =
      AskText(console, "TRANSMIT ANTENNA VERTICAL OR HORIZONTAL OR ISOTROPIC (V/H/I)? ", kStayPrompt);
  if (polarisation.empty()) {
    polarisation = "H";
    EchoDefault(console, polarisation);
  }
  // A letter in either case, or the word in capitals; anything else is kept as the operator's answer.
  Polarisation kind = Polarisation::kUnrecognised;
  if (polarisation == "V" || polarisation == "v" || polarisation == "VERTICAL") {
    kind = Polarisation::kVertical;
  } else if (polarisation == "H" || polarisation == "h" || polarisation == "HORIZONTAL") {
    kind = Polarisation::kHorizontal;
  } else if (polarisation == "I" || polarisation == "i" || polarisation == "ISOTROPIC") {
    kind = Polarisation::kIsotropic;
  }
  station.txPolarisation = kind;
  // Text is held only with kUnrecognised: "LOOP" is stored as typed, while "h" gives kHorizontal
  // and an empty text.
  station.txPolarisationAnswer = kind == Polarisation::kUnrecognised ? polarisation : std::string();
  const bool horizontal = kind == Polarisation::kHorizontal;

  if (kind == Polarisation::kVertical || kind == Polarisation::kIsotropic) {
    station.txHeightM = 0.0f;
  } else {
    console.EndLine();
    // Only a horizontal antenna turns 0 into the default height and, below, the default gain; with
    // an unrecognised type a 0 is kept as given.
    station.txHeightM = AskWithDefault(console, "TRANSMITTER ANTENNA HEIGHT IN METERS? ", kStayPrompt, horizontal,
                                       kDefaultHorizontalHeightM, api::kLowestAntennaHeightM, kAnyHeightM);
  }
  console.EndLine();
  station.txGainDbd = AskWithDefault(console, "TRANSMITTER ANTENNA GAIN (DBd) ", kStayPrompt, horizontal,
                                     kDefaultHorizontalTxGainDbd, api::kLowestAntennaGainDbd, api::kHighestAntennaGainDbd);

  // A negative power has no logarithm and one above 10,000 kW is no transmitter: both are asked again. 0 (or
  // blank) is the default.
  do {
    console.EndLine();
    // No limits are passed, so the loop does the checking: -5 is asked again, while 0 has already
    // become the default before the test.
    station.txPowerKw =
        AskWithDefault(console, "GIVE TRANSMITTER POWER (KW)", kQuestionStayPrompt, true, kDefaultPowerKw);
  } while (station.txPowerKw < 0.0f || station.txPowerKw > api::kMostPowerKw);
  // Decibels relative to 1 kW: 1 kW gives 0, 0.1 kW gives -10 and 10 kW gives 10. The logarithm
  // stays finite because the fallback has replaced 0.
  station.txPowerDb = 10.0f * std::log10(station.txPowerKw);
}

void ChangeReceiver(Console& console, StationSetup& station) {
  console.EndLine();
  console.EndLine();
  // Cleared first because the isotropic answer returns early and must leave height and gain at 0.
  station.rxHeightM = 0.0f;
  station.rxGainDbd = 0.0f;
  const std::string isotropic = AskYesNo(console, "ASSUME 6DB ISOTROPIC RECEIVER ANTENNA GAIN (Y/N) ", "Y");
  if (isotropic == "Y" || isotropic == "y") {
    station.rxPolarisation = Polarisation::kIsotropic;
    station.rxPolarisationAnswer.clear();
    return;
  }

  console.EndLine();
  std::string polarisation = UpperCase(AskText(console, "RECEIVE ANTENNA VERTICAL OR HORIZONTAL (V/H)? ", kStayPrompt));
  if (polarisation.empty()) {
    polarisation = "H";
    EchoDefault(console, polarisation);
  }
  // The answer is taken in capitals: a letter or the word; anything else is kept as it reads in capitals.
  Polarisation kind = Polarisation::kUnrecognised;
  if (polarisation == "V" || polarisation == "VERTICAL") {
    kind = Polarisation::kVertical;
  } else if (polarisation == "H" || polarisation == "HORIZONTAL") {
    kind = Polarisation::kHorizontal;
  } else if (polarisation == "ISOTROPIC") {
    kind = Polarisation::kIsotropic;
  }
  station.rxPolarisation = kind;
  station.rxPolarisationAnswer = kind == Polarisation::kUnrecognised ? polarisation : std::string();

  if (kind == Polarisation::kHorizontal) {
    console.EndLine();
    station.rxHeightM = AskWithDefault(console, "RECEIVE ANTENNA HEIGHT IN METERS? ", kStayPrompt, true,
                                       kDefaultHorizontalHeightM, api::kLowestAntennaHeightM, kAnyHeightM);
  } else {
    station.rxHeightM = 0.0f;
  }
  console.EndLine();
  // There is no fallback here: a gain of 0 stays 0, for a horizontal antenna too.
  station.rxGainDbd = AskNumberWithin(console, "RECEIVER ANTENNA GAIN (DBd) ", kStayPrompt, api::kLowestAntennaGainDbd,
                                      api::kHighestAntennaGainDbd);
}

}  // namespace

void TakeStationParameters(Console& console, StationSetup& station) {
  console.EndLine();
  station.frequencyMhz = AskNumber(console, "OPERATING FREQUENCY (MHZ)? ", kPlainPrompt);
  if (station.frequencyMhz == 0.0f) {
    station.frequencyMhz = kDefaultFrequencyMhz;
    console.Write(FreeFormat(station.frequencyMhz));
    console.EndLine();
  }
  // Replaces the whole record, so the frequency just asked for goes in as the argument; other
  // fields set before this line would be lost.
  station = DefaultStation(station.frequencyMhz);
  ShowStation(console, station);

  const std::string change = AskYesNo(console, "DO YOU WISH TO CHANGE THESE STATION PARAMETERS? (Y/N) ", "N");
  if (UpperCase(change) != "Y") return;
  ChangeTransmitter(console, station);
  ChangeReceiver(console, station);
}

}  // namespace hopwise

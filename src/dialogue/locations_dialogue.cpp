/*
 * Asks the operator for the transmitter, the receiver, the date and the path direction, and writes
 * the answers into ProgramState. TakeLocationsDateAndPath runs the steps in a fixed order, because
 * the receiver is compared with the transmitter, and the sun times worked out after a new date
 * need both places. An empty name marks a value as not yet held: it decides whether the
 * transmitter is asked at all, and whether the receiver and date are first offered as they stand.
 * A typed answer that cannot be used is mostly met by asking again, in a loop around the question.
 */
#include <cmath>

#include "dialogue/dialogues.h"
#include "console/input.h"
#include "hopwise/bounds.h"
#include "geo/coordinates.h"
#include "platform/location_file.h"
#include "report/report_header.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr const char* kDefaultTransmitterName = "Victoria";
constexpr float kDefaultTransmitterLatitudeDeg = 48.2f;
// West is positive here, as in the longitude prompts, so this is 123.3 degrees west.
constexpr float kDefaultTransmitterLongitudeDeg = 123.3f;

// Fills the transmitter in one of three ways: from the location file, from the built-in default
// when the name is left empty, or from typed figures. Only Y or y, or an empty answer, reads the
// file; any other reply leads on to the name question.
void TakeTransmitter(Console& console, ProgramState& state, const AppEnvironment& environment) {
  std::string answer = AskText(console, "USE TRANSMITTER QTH STORED ON DISK? (Y/N) ", kStayPrompt);
  if (answer.empty()) {
    answer = "Y";
    EchoDefault(console, answer);
  }
  if (UpperCase(answer) == "Y") {
    // Read into a local first: when the file cannot be read, the transmitter's name is still
    // empty, so running the dialogue again comes back to this question.
    const StoredLocation stored = ReadLocationFile(environment.locationFile);
    state.transmitter.name = stored.name;
    state.transmitter.latitudeDeg = stored.latitudeDeg;
    state.transmitter.longitudeDeg = stored.longitudeDeg;
    console.EndLine();
    console.Write("TRANSMITTER LOCATION:  " + stored.name);
    console.EndLine();
    console.Write("TRANSMITTER LATITUDE:  " + FreeFormat(stored.latitudeDeg));
    console.EndLine();
    console.Write("TRANSMITTER LONGITUDE: " + FreeFormat(stored.longitudeDeg));
    console.EndLine();
    return;
  }
  console.EndLine();
  console.EndLine();
  Location& tx = state.transmitter;
  tx.name = AskText(console, "NAME THE TRANSMITTER LOCATION  ", kStayPrompt, TextRule::kNoQuoteMark);
  // An empty name takes the whole default place, so neither the coordinates nor the offer to store
  // are asked.
  if (tx.name.empty()) {
    tx.name = kDefaultTransmitterName;
    EchoDefault(console, tx.name);
    tx.latitudeDeg = kDefaultTransmitterLatitudeDeg;
    // The figures shown here and for the longitude are fixed text, not formatted from the
    // constants, so a changed default must be changed in both places.
    console.Write("LATITUDE = 48.2");
    console.EndLine();
    tx.longitudeDeg = kDefaultTransmitterLongitudeDeg;
    console.Write("LONGITUDE = 123.3");
    console.EndLine();
    return;
  }
  console.EndLine();
  console.Write("GIVE THE TRANSMITTER LATITUDE");
  console.EndLine();
  tx.latitudeDeg =
      AskNumberWithin(console, "IN DECIMAL DEGREES (N=+ S=-) ", kStayPrompt, -api::kMostLatitudeDeg, api::kMostLatitudeDeg);
  console.EndLine();
  console.Write("GIVE THE TRANSMITTER LONGITUDE");
  console.EndLine();
  tx.longitudeDeg = AskNumberWithin(console, "IN DECIMAL DEGREES (W=+ E=-) ", kStayPrompt, -api::kMostLongitudeDeg,
                                    api::kMostLongitudeDeg);
  console.EndLine();
  const std::string store = AskText(console, "DO YOU WANT TO STORE THIS TRANSMITTER QTH ON DISK? (Y/N) ", kStayPrompt);
  // An empty answer means no here, unlike the first question, and nothing is echoed for it.
  if (store == "Y" || store == "y") {
    WriteLocationFile(environment.locationFile, StoredLocation{tx.name, tx.latitudeDeg, tx.longitudeDeg});
  }
}

// An empty name is what drives the loop below: agreeing to a change clears it, and so does a place
// that SamePlace rejects. There is no default receiver, so an empty answer repeats the name
// question.
void TakeReceiver(Console& console, ProgramState& state) {
  Location& rx = state.receiver;
  if (!rx.name.empty()) {
    console.Write("CURRENT RECEIVER LOCATION IS " + rx.name);
    console.EndLine();
    console.Write("                 LATITUDE    " + FreeFormat(rx.latitudeDeg));
    console.EndLine();
    console.Write("                 LONGITUDE   " + FreeFormat(rx.longitudeDeg));
    console.EndLine();
    const std::string change = AskYesNo(console, "DO YOU WISH TO CHANGE THIS? (Y/N) ", "N", AfterTypedAnswer::kEndLine);
    if (UpperCase(change) == "Y") rx.name.clear();
  }
  while (rx.name.empty()) {
    while (rx.name.empty()) rx.name = AskText(console, "NAME THE RECEIVER LOCATION  ", kPlainPrompt);
    console.EndLine();
    console.Write("GIVE THE RECEIVER LATITUDE");
    console.EndLine();
    rx.latitudeDeg = AskNumberWithin(console, "IN DECIMAL DEGREES (N=+ S=-)", kQuestionPrompt, -api::kMostLatitudeDeg,
                                     api::kMostLatitudeDeg);
    console.EndLine();
    console.Write("GIVE THE RECEIVER LONGITUDE");
    console.EndLine();
    rx.longitudeDeg = AskNumberWithin(console, "IN DECIMAL DEGREES (W=+ E=-)", kQuestionPrompt, -api::kMostLongitudeDeg,
                                      api::kMostLongitudeDeg);
    console.EndLine();
    // A path needs two places: a receiver at the transmitter's own place has no distance or bearing.
    if (SamePlace(state.transmitter, rx)) {
      console.Write("THE RECEIVER IS AT THE TRANSMITTER LOCATION, GIVE ANOTHER RECEIVER LOCATION.");
      console.EndLine();
      console.EndLine();
      // Sends the loop back to the name, so the name and both coordinates are asked afresh.
      rx.name.clear();
    }
  }
}

// Asks a whole number in [low, high] with the system date's value for an empty or 0 answer.
int16_t AskDatePart(Console& console, std::string_view prompt, int low, int high, int today) {
  // Below the low end of the ranges passed in, so the question is asked at least once.
  int value = -1;
  while (value < low || value > high) {
    console.EndLine();
    value = AskWhole(console, prompt, kQuestionStayPrompt);
    // The system value goes through the same range test as a typed one. For the day, 32 is asked
    // again, while 0 on the 14th echoes 14 and ends the loop.
    if (value == 0) {
      value = today;
      EchoDefault(console, FreeFormat(value));
    } else {
      console.EndLine();
    }
  }
  // The loop ends only inside [low, high], and the largest high passed is 32767, the top of
  // int16_t, so the cast loses nothing.
  return static_cast<int16_t>(value);
}

// The month name is filled by SunTimesAndGrayline, not here, so it is empty until a first date has
// been worked through, and that first time the current date is not offered.
void TakeDate(Console& console, ProgramState& state, const AppEnvironment& environment) {
  PredictionDate& date = state.date;
  if (!date.monthName.empty()) {
    console.EndLine();
    console.Write("CURRENT DATE IS " + FreeFormat(static_cast<int>(date.day)) + date.monthName +
                  FreeFormat(static_cast<int>(date.year)));
    console.EndLine();
    const std::string change = AskYesNo(console, "DO YOU WISH TO CHANGE THIS? (Y/N) ", "N", AfterTypedAnswer::kEndLine);
    if (UpperCase(change) != "Y") return;
  }
  date.day = AskDatePart(console, "DAY (1-31)", 1, 31, environment.today.day);
  date.month = AskDatePart(console, "MONTH (1-12)", 1, 12, environment.today.month);
  date.fractionalMonth = FractionalMonth(date.month, date.day);
  date.year = AskDatePart(console, "YEAR", api::kEarliestYear, 32767, environment.today.year);
  // Comes last because it reads the complete date just entered.
  SunTimesAndGrayline(console, state);
}

void TakePathDirection(Console& console, ProgramState& state) {
  console.EndLine();
  // L or S in either case, or the whole word as the question spells it; anything else is asked again.
  for (;;) {
    const std::string answer = AskText(console, "DO YOU WANT LONG OR SHORT PATH (L/S)? ", kStayPrompt);
    const std::string upper = UpperCase(answer);
    if (upper.empty()) {
      state.pathDirection = PathDirection::kShort;
      EchoDefault(console, PathDirectionText(state.pathDirection));
      return;
    }
    // The whole word is compared as typed: "l" and "LONG" are taken, but "long" matches neither
    // test and the question comes back.
    if (upper == "L" || answer == "LONG") {
      state.pathDirection = PathDirection::kLong;
      return;
    }
    if (upper == "S" || answer == "SHORT") {
      state.pathDirection = PathDirection::kShort;
      return;
    }
  }
}

}  // namespace

void EchoDefault(Console& console, std::string_view text) {
  console.Write(text);
  console.EndLine();
}

// Does not check that the reply is Y or N: a typed answer is returned unchanged and the caller
// decides. The callers here compare the upper-cased reply with "Y", so "yes" counts as no.
std::string AskYesNo(Console& console, std::string_view prompt, std::string_view whenEmpty, AfterTypedAnswer after) {
  std::string answer = AskText(console, prompt, kStayPrompt);
  if (answer.empty()) {
    answer = std::string(whenEmpty);
    EchoDefault(console, answer);
  } else if (after == AfterTypedAnswer::kEndLine) {
    console.EndLine();
  }
  return answer;
}

void TakeLocationsDateAndPath(Console& console, ProgramState& state, const AppEnvironment& environment) {
  console.Clear();
  // The hourly table belongs to the previous path and date, so it is emptied before any question;
  // a failure partway through then leaves no outdated table behind.
  state.mufTable = HourlyMufTable{};
  // A transmitter that already has a name is kept without asking.
  if (state.transmitter.name.empty()) TakeTransmitter(console, state, environment);
  console.EndLine();
  console.EndLine();
  TakeReceiver(console, state);
  TakeDate(console, state, environment);
  TakePathDirection(console, state);
}

}  // namespace hopwise

/*
 * Runs the console program from title screen to exit. The outer loop resets the shared state,
 * shows the title and loads the ground map, then hands over to the menu, which runs the setup
 * questions before either kind of prediction. Restart and failure travel as exceptions: a restart
 * leads back to the reset, a missing location file is dealt with inside the setup sequence, and
 * other program failures that reach the outer loop end the run with a printed report and exit code
 * 1.
 */
#include "dialogue/program.h"

#include "dialogue/dialogues.h"
#include "platform/failure.h"
#include "console/input.h"
#include "setup/path_setup.h"
#include "text/format.h"

namespace hopwise {
namespace {

// On a cleared screen these 16 lines fill the top rows; LoadGroundMap writes at row 23, so a list
// longer than 22 lines would run into it.
constexpr const char* kTitleLines[] = {
    "",
    "HOPWISE PROPAGATION PROGRAM  -  VERSION 1.0 OF DECEMBER 2026",
    "",
    "  THE PREDICTIONS OF THIS PROGRAM COME FROM CLOSED-FORM MODELS: AN ANALYTIC",
    "  F2-LAYER MODEL IN LOCAL TIME, SEASON, LATITUDE AND SUNSPOT NUMBER, AN E-LAYER",
    "  MODEL FROM THE SUN'S ZENITH ANGLE, A 10-DEGREE GROUND MAP OF THE EARTH, AND A",
    "  HOP-BY-HOP RAY TRACE OR A ZONE METHOD ALONG THE GREAT-CIRCLE PATH.",
    "  THANKS ARE DUE TO THE RADIO OPERATORS AND HF PLANNERS WHOSE LOGS OF OPENINGS",
    "  AND FADE-OUTS SHAPED AND CHECKED THESE METHODS OVER MANY SOLAR CYCLES.",
    "  FIGURES ARE MONTHLY MEDIANS: THE % DAYS COLUMN TELLS ON HOW MANY DAYS OF THE",
    "  MONTH A MODE IS EXPECTED TO BE OPEN, NOT WHETHER IT IS OPEN TODAY.",
    "",
    "  ANSWER EACH QUESTION AND PRESS ENTER; AN EMPTY ANSWER TAKES THE DEFAULT.",
    "  LATITUDES ARE NORTH POSITIVE, SOUTH NEGATIVE; LONGITUDES ARE WEST POSITIVE,",
    "  EAST NEGATIVE. TIMES ARE UTC. THE TRANSMITTER QTH CAN BE KEPT ON DISK.",
    "",
};

void ShowLocationFileMissing(Console& console) {
  console.Write("FILE `HOPWISE.QTH' NOT FOUND ON DEFAULT DRIVE.");
  console.EndLine();
  console.EndLine();
  console.Write("PRESS ANY KEY TO CONTINUE.");
  console.WaitKey();
  console.Clear();
}

void HandleFailure(Console& console, int code, int lastStepNumber) {
  console.EndLine();
  console.Write("ERROR NUMBER =" + FreeFormat(code));
  console.EndLine();
  console.Write("LAST LINE NUMBER =" + FreeFormat(lastStepNumber));
  console.EndLine();
  console.Write("NO CORRECTIVE ACTION DEFINED, PROGRAM TERMINATING");
  console.EndLine();
}

}  // namespace

void StartUp(Console& console, ProgramState& state) {
  console.Clear();
  for (const char* line : kTitleLines) {
    console.Write(line);
    console.EndLine();
  }
  // The reset wipes the whole record, so the quote mark and the ground map have to be set after
  // it.
  state = ProgramState{};
  state.quoteMark = "\"";
  LoadGroundMap(console, state);
}

void LoadGroundMap(Console& console, ProgramState& state) {
  console.Locate(23, 1);
  console.Write("LOADING EARTH REFLECTION DATA");
  console.EndLine();
  state.groundMap = BuiltInGroundMap();
  // Same row as the loading message, whose 29 characters are fully covered by the blanks and the
  // longer prompt.
  console.Locate(23, 1);
  console.Write("                       PRESS ANY KEY WHEN READY TO BEGIN");
  console.EndLine();
  console.WaitKey();
}

void RunSetupSequence(Console& console, ProgramState& state, const AppEnvironment& environment) {
  for (;;) {
    try {
      TakeLocationsDateAndPath(console, state, environment);
      break;
    } catch (const ProgramFailure& failure) {
      // Only a missing file leads to another round of the questions; another failure goes on to
      // RunProgram, which ends the program.
      if (failure.Kind() != FailureCode::kFileNotFound) throw;
      ShowLocationFileMissing(console);
    }
  }
  TracePath(state);
  SunTimesAndGrayline(console, state);
  TakeSolarActivity(console, state.solar);
  PlanHops(state);
}

void RunMainMenu(Console& console, ProgramState& state, const AppEnvironment& environment) {
  for (;;) {
    console.Clear();
    console.Write("OPTIONS:");
    console.EndLine();
    console.EndLine();
    console.Write("  1. MUF");
    console.EndLine();
    console.Write("  2. PROPAGATION PATH FOR SPECIFIC FREQUENCY");
    console.EndLine();
    console.Write("  3. RESTART PROGRAM FROM START");
    console.EndLine();
    console.Write("  4. EXIT PROGRAM");
    console.EndLine();
    // 5 lies outside 1 to 4, so the question is put at least once and a choice from the previous
    // round is not reused.
    state.menuChoice = "5";
    while (LeadingValue(state.menuChoice) > 4.0f || LeadingValue(state.menuChoice) < 1.0f) {
      console.EndLine();
      state.menuChoice = AskText(console, "WHICH CHOICE", kQuestionStayPrompt);
    }
    // Tested before the setup sequence, so restart and exit ask no path questions; RunProgram
    // catches the throw and starts again with an empty state.
    if (state.menuChoice == "3") throw RestartRequested{};
    if (state.menuChoice == "4") {
      console.Clear();
      return;
    }
    RunSetupSequence(console, state, environment);
    if (state.menuChoice == "1") RunMufTables(console, state, environment.channels, environment.openDevice);
    if (state.menuChoice != "2") continue;
    console.Clear();
    RunPathPrediction(console, state, environment.channels, environment.openDevice);
  }
}

int RunProgram(Console& console, const AppEnvironment& environment) {
  ProgramState state;
  for (;;) {
    try {
      StartUp(console, state);
      RunMainMenu(console, state, environment);
      return 0;
    } catch (const RestartRequested&) {
      continue;
    } catch (const ProgramFailure& failure) {
      HandleFailure(console, failure.Code(), failure.Step());
      return 1;
    }
  }
}

}  // namespace hopwise

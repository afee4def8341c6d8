#include <string>

#include "dialogue/dialogues.h"
#include "dialogue/prediction_dialogues.h"
#include "console/input.h"
#include "hopwise/bounds.h"
#include "report/results.h"
#include "text/format.h"

namespace hopwise {
namespace {

// Negative times are the previous day; a time further back than that (api::kEarliestStartHourUtc), or a step
// below 36 seconds (api::kSmallestStepHours), would make a window of so many steps that the prediction never seems
// to end, so they are asked again.
constexpr float kHoursPerDay = 24.0f;

// A step moves the time forwards through the window only when adding it changes both ends; a step of 0, a
// negative one, or one too small for the size of the times would never reach the end.
bool StepMovesTime(float stepHours, const RunOptions& run) {
  return stepHours >= api::kSmallestStepHours && run.startHourUtc + stepHours != run.startHourUtc &&
         run.endHourUtc + stepHours != run.endHourUtc;
}

void TakeTimeWindow(Console& console, RunOptions& run) {
  do {
    run.startHourUtc = AskNumber(console, "GIVE STARTING TIME IN UTC (0 TO 23)", kQuestionPrompt);
  } while (run.startHourUtc > api::kLatestStartHourUtc || run.startHourUtc < api::kEarliestStartHourUtc);

  // The end is read as text: its leading number counts, a word is 0, and nothing is refused; an end beyond the
  // day or before the day before is asked again.
  do {
    console.EndLine();
    const std::string answer = AskLine(console, "GIVE ENDING TIME (0 TO 24) IN UTC", kQuestionPrompt);
    run.endHourUtc = answer.empty() ? api::kDefaultEndHourUtc : LeadingValue(answer);
  } while (run.endHourUtc > api::kLatestEndHourUtc || run.endHourUtc < api::kEarliestStartHourUtc);
  // An end below the start lies on the next day.
  if (run.endHourUtc < run.startHourUtc) run.endHourUtc += kHoursPerDay;

  console.EndLine();
  const std::string whole = AskYesNo(console, "INCREMENT TIME IN UNITS OF 1.0 HOUR (Y/N)? ", "Y");
  if (whole == "N" || whole == "n") {
    console.EndLine();
    do {
      run.stepHours = AskNumber(console, "ENTER UNITS OF HOURS TO INCREMENT TIME (E.G. 0.25) ", kPlainPrompt);
    } while (!StepMovesTime(run.stepHours, run));
  } else {
    run.stepHours = api::kDefaultStepHours;
  }
}

void TakeRayOptions(Console& console, ProgramState& state) {
  RunOptions& run = state.run;
  console.EndLine();
  const std::string modes =
      AskYesNo(console, "DO YOU WANT PREDICTIONS FOR MODES OTHER THAN THE 'BEST' MODE? (Y/N) ", "N");
  run.modes = modes == "N" || modes == "n" ? Modes::kBest : Modes::kAll;

  console.EndLine();
  run.maxAngleDeg = AskNumber(console, "WHAT IS THE MAXIMUM ANGLE YOU WANT TO ACCEPT? ", kStayPrompt);

  console.Clear();
  StartDiagramAtTop(state.rayDiagram);
  console.Clear();
  ClearResultStore(state.results);

  const std::string pause =
      AskText(console, "DO YOU WISH THE SCREEN PATH DISPLAY TO STOP WHEN THE SCREEN IS FULL? (Y/N) ", kPlainPrompt);
  run.pauseWhenFull = pause == "Y" || pause == "y";
}

}  // namespace

void TakeRunOptions(Console& console, ProgramState& state) {
  console.EndLine();
  console.EndLine();
  console.Write("FOR PRINT-OUT OF SIGNAL STRENGTH INFORMATION");
  console.EndLine();
  ClearDayWrapped(state.rayEngine);
  TakeTimeWindow(console, state.run);
  if (state.run.ZoneMethod()) return;
  TakeRayOptions(console, state);
}

}  // namespace hopwise

#pragma once
// The operator dialogues of the setup sequence and the prediction-method menu.
#include <string>
#include <string_view>
#include "dialogue/program_state.h"
#include "iono/solar_activity.h"

#include "console/console.h"

namespace hopwise {

// Prints a default that replaces an empty answer, right after the prompt, and ends the line.
void EchoDefault(Console& console, std::string_view text);

enum class AfterTypedAnswer { kStayOnLine, kEndLine };

// A Y/N question asked on the same line: an empty answer means `whenEmpty`, which is echoed; a typed answer
// leaves the cursor after it or ends the line, as the question's dialogue does.
std::string AskYesNo(Console& console, std::string_view prompt, std::string_view whenEmpty,
                     AfterTypedAnswer after = AfterTypedAnswer::kStayOnLine);

// Locations, date and path direction. A missing location file ends in a ProgramFailure (53) that the caller
// handles by showing its message and running this dialogue again.
void TakeLocationsDateAndPath(Console& console, ProgramState& state, const AppEnvironment& environment);

// Sunrise, sunset and grayline of both ends for the date: fills the SunTimes, the month name and day of year,
// the grayline text, and writes the report on the console.
void SunTimesAndGrayline(Console& console, ProgramState& state);

// The solar activity as a sunspot number or a 10.7 cm flux, held as a consistent pair. Negative figures are asked
// again, and so is an option other than 1 or 2 while no pair is held.
void TakeSolarActivity(Console& console, SolarActivity& solar);

// The prediction method: 1 ray tracing, 2 zone, 3 zone with skewed path.
void ChoosePredictionMethod(Console& console, RunOptions& run);

}  // namespace hopwise

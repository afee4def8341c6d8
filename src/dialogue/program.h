#pragma once
// The spine of the program: title screen, ground map, main menu, setup sequence, restart, exit and the one
// failure handler.
#include "dialogue/program_state.h"
#include "console/console.h"
#include "platform/failure.h"

namespace hopwise {

// Runs the program until the operator exits (returns 0) or a failure ends it (returns 1, after the handler's
// report). EndOfInput and Interrupted travel out to the caller.
int RunProgram(Console& console, const AppEnvironment& environment);

void StartUp(Console& console, ProgramState& state);
void LoadGroundMap(Console& console, ProgramState& state);
// Returns when the operator chooses exit.
void RunMainMenu(Console& console, ProgramState& state, const AppEnvironment& environment);
void RunSetupSequence(Console& console, ProgramState& state, const AppEnvironment& environment);

// Menu choice 2 after the setup sequence: method menu, result store, station and run-options dialogues, the
// prediction and its results.
void RunPathPrediction(Console& console, ProgramState& state, const ChannelSettings& channels,
                       const ReportDeviceOpener& open = OpenReportDevice);
// Menu choice 1 after the setup sequence.
void RunMufTables(Console& console, ProgramState& state, const ChannelSettings& channels,
                  const ReportDeviceOpener& open = OpenReportDevice);

}  // namespace hopwise

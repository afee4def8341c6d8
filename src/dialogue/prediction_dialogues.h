#pragma once
// The dialogues of a path prediction after the method menu: the station (frequency, antennas, power) and the run
// options (time window, step, best or all modes, largest angle, screen pause).
#include "dialogue/program_state.h"
#include "console/console.h"

namespace hopwise {

// Frequency, then the defaults it implies (above 7.3 MHz horizontal antennas at 20 m, else vertical ones at
// ground level), shown and optionally changed. Writes all of the station; txPowerDb is 10 log10 of the power in
// kW. A negative power, or one above 10,000 kW, is asked again; 0 (or blank) is the default 1 kW. A height below
// ground or a gain outside -30..+40 dBd is refused ("Redo from start").
void TakeStationParameters(Console& console, StationSetup& station);

// The time window and step, and for the ray-tracing method the mode choice, the largest angle and the screen
// pause. Ends where the engine starts: for the zone method right after the step, for ray tracing after the pause
// question on a cleared screen with the result store emptied. Times before -24 h, and a step of 0 or less, are
// asked again.
void TakeRunOptions(Console& console, ProgramState& state);

}  // namespace hopwise

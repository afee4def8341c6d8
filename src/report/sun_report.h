#pragma once
// The sun-times report of a date: sunrise, sunset and the grayline width at both ends, then the possible grayline
// openings.
#include "geo/sun_times.h"
#include "report/output_channel.h"

namespace hopwise {

// Begins with a line end (the report starts on a fresh line after the previous answer).
void WriteSunReport(OutputChannel& channel, const SunReport& report);

}  // namespace hopwise

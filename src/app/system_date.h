#pragma once
// The date the program takes for today: HOPWISE_DATE=YYYY-MM-DD when it holds a date, else the system's local date.
#include "app/program_state.h"

namespace hopwise {

[[nodiscard]] CalendarDate SystemToday();

}  // namespace hopwise

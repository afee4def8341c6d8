/*
 * Computes the sun report from the program state first, then prints it on the console through a
 * screen-backed output channel.
 */
#include "report/sun_report.h"

#include "dialogue/dialogues.h"
#include "dialogue/screen_sink.h"
#include "report/output_channel.h"
#include "setup/path_setup.h"

namespace hopwise {

void SunTimesAndGrayline(Console& console, ProgramState& state) {
  const SunReport report = FindSunTimes(state);
  ScreenSink screen(console);
  OutputChannel channel(screen);
  WriteSunReport(channel, report);
}

}  // namespace hopwise

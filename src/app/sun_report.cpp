/*
 * Computes the sun times of both places for the state's date, stores them in the state and then
 * writes the report to the console. The stored values outlive the report, so other menu choices
 * can use them without computing them again.
 */
#include "report/sun_report.h"

#include "app/dialogues.h"
#include "geo/sun_times.h"
#include "report/output_channel.h"

namespace hopwise {

void SunTimesAndGrayline(Console& console, ProgramState& state) {
  const SunReport report =
      ComputeSunTimesAndGrayline(GeoPoint{state.transmitter.latitudeDeg, state.transmitter.longitudeDeg},
                                 GeoPoint{state.receiver.latitudeDeg, state.receiver.longitudeDeg}, state.date.day,
                                 state.date.month, state.date.year);
  state.date.monthName = std::string(report.monthName);
  state.date.dayOfYear = report.dayOfYear;
  state.transmitter.sun = report.transmitter;
  state.receiver.sun = report.receiver;
  // RunMufTables hands this text and flag to the MUF tables, so a table shown later reflects the
  // last sun report.
  state.graylineText = report.graylineText;
  state.graylinePresent = report.graylinePresent;
  ScreenSink screen(console);
  OutputChannel channel(screen);
  WriteSunReport(channel, report);
}

}  // namespace hopwise

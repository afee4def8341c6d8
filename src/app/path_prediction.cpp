/*
 * Connects the MUF dialogue to the program state by lending it the state's records; the path and
 * the MUF table go by reference, so changes to them stay in the state.
 */
#include "app/muf_dialogue.h"
#include "app/program.h"

namespace hopwise {

void RunMufTables(Console& console, ProgramState& state, const ChannelSettings& channels,
                  const ReportDeviceOpener& open) {
  ShowMufTables(console,
                MufTablesRecords{state.transmitter, state.receiver, state.date, state.pathDirection, state.path,
                                 state.solar, state.station, state.graylineText, state.graylinePresent, state.mufTable},
                channels, open);
}

}  // namespace hopwise

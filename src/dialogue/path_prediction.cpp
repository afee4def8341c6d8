/*
 * Hands the path setup and the hourly table, both held in the program state, to the MUF table
 * dialogue.
 */
#include "dialogue/muf_dialogue.h"
#include "dialogue/program.h"

namespace hopwise {

void RunMufTables(Console& console, ProgramState& state, const ChannelSettings& channels,
                  const ReportDeviceOpener& open) {
  ShowMufTables(console, MufTablesRecords{state, state.mufTable}, channels, open);
}

}  // namespace hopwise

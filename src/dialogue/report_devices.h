#pragma once
// The report devices as the dialogues offer them: the device question, the printer's ready prompt and the report
// file's path question, and the results shown on one device after another.
#include <functional>
#include <memory>

#include "console/console.h"
#include "report/records.h"
#include "report/report_sink.h"

namespace hopwise {

// Opens the sink of a device with its console steps: the screen is cleared; the printer is announced ("MAKE SURE
// PRINTER IS READY, THEN PRESS ANY KEY.", then "PRINTING - PLEASE WAIT."); a file is asked for by its path, an
// empty answer taking the default one. None for kNone. A printer or file that cannot be opened is a
// ProgramFailure.
[[nodiscard]] std::unique_ptr<ReportSink> OpenReportDevice(Console& console, ChannelKind kind,
                                                           const ChannelSettings& settings);

// How a dialogue opens the sink of a device (OpenReportDevice, or a fake in a test).
using ReportDeviceOpener =
    std::function<std::unique_ptr<ReportSink>(Console& console, ChannelKind kind, const ChannelSettings& settings)>;

// Asks for the device of the results until one of S, P, F or N is given, upper or lower case.
[[nodiscard]] ChannelKind AskResultsDevice(Console& console);

// After a prediction: offers the results on one device after another until the operator answers "N".
void ShowResults(Console& console, const ResultStore& store, const ReportContext& context,
                 const ChannelSettings& settings, const ReportDeviceOpener& open = OpenReportDevice);

}  // namespace hopwise

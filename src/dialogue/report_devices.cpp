#include "dialogue/report_devices.h"

#include <string>
#include <vector>

#include "dialogue/screen_sink.h"
#include "console/input.h"
#include "report/output_channel.h"
#include "report/results.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr int kPrintingNoticeRow = 15;
constexpr int kPrintingNoticeColumn = 20;

// A blank line, the prompt on its own line, the key.
void PressAnyKeyToContinue(Console& console) {
  console.EndLine();
  console.Write("PRESS ANY KEY TO CONTINUE");
  console.EndLine();
  console.WaitKey();
}

// The file a path answer names: the path itself, or with a file folder set, the same names taken inside that folder
// (a root dropped, a ".." going up only as far as the folder).
std::filesystem::path InsideFileFolder(const ChannelSettings& settings, const std::filesystem::path& path) {
  if (settings.fileFolder.empty()) return path;
  std::vector<std::filesystem::path> names;
  for (const std::filesystem::path& name : path.relative_path()) {
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (name != "." && !name.empty()) {
      names.push_back(name);
    }
  }
  std::filesystem::path inside = settings.fileFolder;
  for (const std::filesystem::path& name : names) inside /= name;
  return inside;
}

}  // namespace

std::unique_ptr<ReportSink> OpenReportDevice(Console& console, ChannelKind kind, const ChannelSettings& settings) {
  switch (kind) {
    case ChannelKind::kNone:
      return nullptr;
    case ChannelKind::kScreen:
      console.Clear();
      return std::make_unique<ScreenSink>(console);
    case ChannelKind::kPrinter:
      console.EndLine();
      console.Write("MAKE SURE PRINTER IS READY, THEN PRESS ANY KEY.");
      console.EndLine();
      console.WaitKey();
      console.Clear();
      console.Locate(kPrintingNoticeRow, kPrintingNoticeColumn);
      console.Write("PRINTING - PLEASE WAIT.");
      return std::make_unique<DeviceSink>(ChannelKind::kPrinter, settings.printerPath);
    case ChannelKind::kFile: {
      console.EndLine();
      const std::string reply =
          AskLine(console, "ENTER THE COMPLETE PATHNAME (E.G. " + settings.defaultFileShown + "). ", kStayPrompt);
      std::filesystem::path path = reply;
      if (reply.empty()) {
        path = settings.defaultFilePath;
        console.Write(path.string());
      }
      console.EndLine();
      if (!reply.empty()) path = InsideFileFolder(settings, path);
      return std::make_unique<DeviceSink>(ChannelKind::kFile, path);
    }
  }
  return nullptr;
}

ChannelKind AskResultsDevice(Console& console) {
  for (;;) {
    const std::string answer = UpperCase(AskLine(
        console, "DO YOU WISH TO DISPLAY PATH INFO ON SCREEN, PRINTER, FILE, OR NONE (S/P/F/N)? ", kPlainPrompt));
    if (answer == "S") return ChannelKind::kScreen;
    if (answer == "P") return ChannelKind::kPrinter;
    if (answer == "F") return ChannelKind::kFile;
    if (answer == "N") return ChannelKind::kNone;
  }
}

void ShowResults(Console& console, const ResultStore& store, const ReportContext& context,
                 const ChannelSettings& settings, const ReportDeviceOpener& open) {
  // Before the first device question the key wait is followed by a blank line; after a report it is not.
  PressAnyKeyToContinue(console);
  console.EndLine();
  for (;;) {
    console.Clear();
    const ChannelKind kind = AskResultsDevice(console);
    if (kind == ChannelKind::kNone) return;
    const std::unique_ptr<ReportSink> sink = open(console, kind, settings);
    OutputChannel channel(*sink);
    WriteResultsReport(channel, store, context);
    PressAnyKeyToContinue(console);
    channel.Close();
  }
}

}  // namespace hopwise

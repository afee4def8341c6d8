#include "report/muf_tables.h"

#include <string>

#include "report/report_header.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr int kHoursInTable = 24;
// Screen lines of the hourly table: the row written on the paging line waits for a key behind the prompt line.
constexpr int kPagingRow = 20;
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 56;
constexpr const char* kGoOnPrompt = "PRESS ANY KEY TO GO ON";
constexpr int kGoOnPromptBlanks = 23;
// Columns of the hourly table.
constexpr int kHourColumn = 16;
constexpr int kLufColumn = 34;
constexpr int kMufColumn = 50;

void WriteAt(OutputChannel& channel, int column, std::string_view text) {
  channel.ToColumn(column);
  channel.WriteText(text);
}

}  // namespace

void ShowGoOnPrompt(ReportScreen& screen) {
  screen.Locate(kPromptRow, kPromptColumn);
  screen.Write(kGoOnPrompt);
}

namespace {

// One row of the hourly table: the line before it is ended here, and the row is left open.
void WriteHourRow(OutputChannel& channel, int hour, const HourlyMufTable& table) {
  channel.EndLine();
  ReportScreen* screen = channel.Screen();
  if (screen != nullptr && screen->Row() == kPagingRow) {
    ShowGoOnPrompt(*screen);
    screen->WaitKey();
    screen->Locate(kPromptRow, kPromptColumn);
    screen->Write(std::string(kGoOnPromptBlanks, ' '));
    screen->Locate(kPagingRow, 1);
  }
  const auto index = static_cast<std::size_t>(hour);
  channel.ToColumn(kHourColumn);
  channel.WriteFree(static_cast<float>(hour));
  channel.ToColumn(kLufColumn);
  channel.WritePicture("##.#", table.lufMhz[index]);
  channel.ToColumn(kMufColumn);
  channel.WritePicture("##.#", table.mufMhz[index]);
}

}  // namespace

void WriteHourlyMufReport(OutputChannel& channel, const ReportContext& context, const HourlyMufTable& table) {
  PrintReportHeader(channel, ReportHeaderVariant::kMufTableHeader, context);
  WriteAt(channel, 16, "UTC");
  WriteAt(channel, 32, "LUF, MHZ");
  WriteAt(channel, 48, "MUF, MHZ");
  for (int hour = 0; hour < kHoursInTable; ++hour) WriteHourRow(channel, hour, table);
  if (channel.Kind() == ChannelKind::kPrinter) {
    channel.WriteFormFeed();
  } else if (channel.Kind() == ChannelKind::kFile) {
    channel.EndLine();
  }
}

std::string HopMufLine(const HopMufRow& row) {
  return "HOP =" + FreeFormat(row.hopNumber) + "  DISTANCE =" + FormatPicture("#####", row.distanceKm) + " KM" +
         "  F2 MUF =" + FormatPicture("###.#", row.f2MufMhz) +
         "   F2 HEIGHT =" + FormatPicture("####", row.f2HeightKm) + " KM" +
         "  E MUF =" + FormatPicture("###.#", row.eMufMhz);
}

std::string HopMufNoteLine(float angleDeg) {
  return "NOTE: MUF IS FOR AN ANGLE OF " + FormatPicture("##.#", angleDeg) + " DEGREES";
}

}  // namespace hopwise

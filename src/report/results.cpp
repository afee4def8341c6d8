#include "report/results.h"

#include <cmath>
#include <string>

#include "iono/signal_budget.h"
#include "report/report_header.h"
#include "text/format.h"

namespace hopwise {
namespace {

constexpr std::size_t kTimeFieldWidth = 6;
constexpr std::size_t kModeFieldWidth = 11;
constexpr std::size_t kSkewFieldWidth = 5;

// The screen shows rows while the cursor is above this line, then pages behind the scroll prompt.
constexpr int kLastRowLine = 24;
// Rows shown per key press on the screen.
constexpr int kRowsPerPage = 11;

constexpr const char* kNotes[] = {
    "IF THE % OF DAYS = 0 OR THE SIGNAL < -10 DB RELATIVE TO 0.5 uV,",
    "THEN NO VALUES APPEAR IN THE LAST COLUMNS OF THE PRINT-OUT.",
    "QI (QUALITY INDEX) REFLECTS THE PRODUCT OF SIGNAL STRENGTH AND THE % DAYS.",
    "IN MODE, E AND F MEAN A REFLECTION FROM E OR F2 TO GROUND, R MEANS REFLECTIONS",
    "FROM F2 DOWN TO E, THEN FROM THE TOP OF E BACK UP TO F2.",
};

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string PadLeft(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return std::string(width - text.size(), ' ') + text;
}

// A whole angle as the row shows it: a one-digit angle keeps its leading blank, a two-digit angle loses it.
std::string AngleText(float angleDeg) {
  std::string text = NumberText(RoundHalfEven(angleDeg));
  if (text.size() == 3 && text.front() == ' ') text.erase(0, 1);
  return text;
}

// The elevation with the transmitter-end angle in front ("7/") and the receiver-end angle behind ("/9"), each
// replaced by three blanks when there is none.
std::string AngleField(const ModeResult& result) {
  std::string field = result.txEndAngleDeg > 0.0f ? AngleText(result.txEndAngleDeg) + "/" : "   ";
  field += AngleText(result.elevationDeg);
  // Appended piece by piece: `"/" + text` trips GCC 12's false -Wrestrict at -O3.
  if (result.rxEndAngleDeg > 0.0f) {
    field += '/';
    field += AngleText(result.rxEndAngleDeg);
  } else {
    field += "   ";
  }
  return field;
}

// The percentage of days in three characters: "  5", " 50", "100".
std::string PercentField(float days) {
  std::string text = NumberText(DaysPercent(days));
  if (text.size() == 2) return " " + text;
  if (text == " 100") return "100";
  return text;
}

std::string SkewField(float skewDeg) {
  std::string text = NumberText(RoundHalfEven(skewDeg));
  if (text.front() == ' ') text.erase(0, 1);
  return PadLeft(text, kSkewFieldWidth);
}

void WriteRow(OutputChannel& channel, const ResultRow& row, bool skewOption) {
  channel.WriteText(ResultRowText(row, skewOption));
  channel.EndLine();
}

// On the screen: rows while the cursor is above line 24, then 11 rows (or all that remain when at most 11 do)
// per key press behind the scroll prompt, which is blanked before the rows go on.
void WriteRowsOnScreen(ReportScreen& console, OutputChannel& channel, const ResultStore& store, bool skewOption) {
  const std::size_t count = store.rows.size();
  std::size_t next = 0;
  while (console.Row() < kLastRowLine && next < count) WriteRow(channel, store.rows[next++], skewOption);
  while (next < count) {
    console.Write("PRESS ANY KEY TO SCROLL DISPLAY");
    console.WaitKey();
    console.Locate(console.Row(), 1);
    console.Write(std::string(31, ' '));
    console.Locate(console.Row(), 1);
    const std::size_t remaining = count - next;
    const std::size_t batch = remaining <= static_cast<std::size_t>(kRowsPerPage) ? remaining : kRowsPerPage;
    for (std::size_t i = 0; i < batch; ++i) WriteRow(channel, store.rows[next++], skewOption);
  }
}

}  // namespace

void WriteResultsReport(OutputChannel& channel, const ResultStore& store, const ReportContext& context) {
  ReportScreen* screen = channel.Screen();
  PrintReportHeader(channel, ReportHeaderVariant::kPathReportHeader, context);
  if (screen != nullptr) {
    WriteRowsOnScreen(*screen, channel, store, context.run.SkewedPaths());
  } else {
    for (const ResultRow& row : store.rows) WriteRow(channel, row, context.run.SkewedPaths());
  }
  channel.EndLine();
  WriteResultsColumnHeading(channel, context.run, true);
  if (screen != nullptr) {
    screen->Write("PRESS ANY KEY TO CONTINUE");
    screen->EndLine();
    screen->WaitKey();
  }
  channel.EndLine();
  for (const char* note : kNotes) {
    channel.WriteText(note);
    channel.EndLine();
  }
  if (channel.Kind() == ChannelKind::kPrinter) channel.WriteFormFeed();
}

std::string ResultTimeText(float timeUtc) { return PadRight(NumberText(timeUtc), kTimeFieldWidth); }

std::string ExtraRowTimeText() { return std::string(kTimeFieldWidth, ' '); }

std::string FormatResultRow(const ModeResult& result, std::string_view timeText, bool skewOption) {
  std::string mode(9, ' ');
  std::string angle(5, ' ');
  std::string percent(3, ' ');
  std::string signal(3, ' ');
  std::string stars;
  std::string rxSkew(kSkewFieldWidth, ' ');
  std::string txSkew(kSkewFieldWidth, ' ');
  if (ShowsValues(result)) {
    mode = PadRight(result.modeLabel, kModeFieldWidth);
    angle = AngleField(result);
    percent = PercentField(result.days);
    signal = NumberText(RoundHalfUp(result.signalDb));
    // The quality index reads the percentage back from its printed text.
    const int printedPercent = static_cast<int>(LeadingValue(percent));
    stars = std::string(QualityStars(QualityIndex(printedPercent, result.signalDb)));
    if (skewOption) {
      rxSkew = SkewField(result.rxSkewDeg);
      txSkew = SkewField(result.txSkewDeg);
    }
  }
  std::string row(timeText);
  row += "   " + rxSkew + "      " + txSkew + "    ";
  row += mode + angle + "   " + percent + "     " + signal + "      " + stars;
  return row;
}

std::string ResultRowText(const ResultRow& row, bool skewOption) {
  return FormatResultRow(row.result, row.firstOfStep ? ResultTimeText(row.stepTimeUtc) : ExtraRowTimeText(),
                         skewOption);
}

}  // namespace hopwise

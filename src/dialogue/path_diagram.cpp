/*
 * Draws each candidate mode as a block of text: a heading, then rows for the F layer, the E layer
 * and the ground, with glyphs added from left to right. BeginDiagram must run first for a block,
 * since it sets the ground row and glyph column in DiagramState that the other functions place
 * their output by. DrawGlyph alone moves the column on; the message functions leave the state as
 * it is.
 */
#include "dialogue/path_diagram.h"

#include <cmath>
#include <string>

#include "text/format.h"

namespace hopwise {
namespace {

constexpr int kPauseRow = 24;
constexpr int kPauseColumn = 27;
// The row labels are padded to nine characters, so the layer lines and the first glyph both start
// in column 10.
constexpr int kFirstGlyphColumn = 10;
constexpr int kMessageColumn = 30;
// Glyphs stop one column short of the edge: a character in column 80 would move the cursor to the next line (and
// scroll the screen on the last one).
constexpr int kLastGlyphColumn = kScreenColumns - 1;
constexpr std::size_t kLayerLineLength = 60;

int RowOf(const DiagramState& diagram, DiagramRow row) {
  switch (row) {
    case DiagramRow::kELayer:
      return diagram.groundRow - 1;
    case DiagramRow::kFLayer:
      return diagram.groundRow - 2;
    case DiagramRow::kGround:
      break;
  }
  return diagram.groundRow;
}

}  // namespace

void BeginDiagram(Console& console, DiagramState& diagram, bool pauseWhenFull, float timeUtc, int elevationDeg) {
  if (diagram.groundRow > kLastGroundRowBeforeClear) {
    if (pauseWhenFull) {
      console.Locate(kPauseRow, kPauseColumn);
      console.Write("PRESS ANY KEY TO CONTINUE");
      console.EndLine();
      console.WaitKey();
    }
    console.Clear();
    diagram.groundRow = 1;
  }
  // Skips the row under the previous ground line, where notes are written. From a ground row of 1
  // the heading lands in row 4 and the new ground line in row 8.
  diagram.groundRow += 1;
  // The rows passed by the two line ends keep what is on them (a message under the previous block stays).
  console.Locate(diagram.groundRow, 1);
  console.EndLine();
  console.EndLine();
  console.Write("TIME IS" + FreeFormat(timeUtc) + "UTC   TESTING" + FreeFormat(elevationDeg) + "DEGREE ANGLE FOR" +
                " VIABLE MODE");
  console.EndLine();
  console.Write(std::string(9, ' ') + std::string(kLayerLineLength, '_'));
  console.EndLine();
  console.Write("F LAYER ");
  console.EndLine();
  console.Write("E LAYER" + std::string(2, ' ') + std::string(kLayerLineLength, '-'));
  console.EndLine();
  console.Write("GROUND" + std::string(3, ' ') + std::string(kLayerLineLength, '_'));
  // Taken from the console after writing, so the layer rows, counted upward from it, match where
  // the block really ended.
  diagram.groundRow = console.Row();
  diagram.column = kFirstGlyphColumn;
  console.Locate(diagram.groundRow, diagram.column);
}

// The column advances even when the glyph does not fit, so nothing later is squeezed in at the
// edge. With 80 columns, two characters at column 78 are drawn; at 79 they are skipped and the
// column becomes 81.
void DrawGlyph(Console& console, DiagramState& diagram, DiagramRow row, std::string_view glyph) {
  const int length = static_cast<int>(glyph.size());
  if (diagram.column + length - 1 <= kLastGlyphColumn) {
    console.Locate(RowOf(diagram, row), diagram.column);
    console.Write(glyph);
  }
  diagram.column += length;
}

void ShowLayerMessage(Console& console, const DiagramState& diagram, DiagramRow row, std::string_view text) {
  console.Locate(RowOf(diagram, row), kMessageColumn);
  console.Write(text);
  console.EndLine();
}

void ShowNote(Console& console, const DiagramState& diagram, std::string_view text) {
  console.Locate(diagram.groundRow + 1, 1);
  console.Write(text);
  // Puts the cursor back at the next glyph position on the ground row.
  console.Locate(diagram.groundRow, diagram.column);
}

void ShowMessageLine(Console& console, const DiagramState& diagram, std::string_view text) {
  console.Locate(diagram.groundRow, 1);
  console.EndLine();
  // Overwrites columns 1 to 29 with blanks, so the text starts in column 30 and no earlier note
  // shows to its left.
  console.Write(std::string(kMessageColumn - 1, ' '));
  console.Write(text);
  console.EndLine();
}

void ShowModeComplete(Console& console, const DiagramState& diagram, std::string_view modeLabel) {
  console.Locate(diagram.groundRow + 1, kMessageColumn);
  console.Write("MODE COMPLETE  ");
  console.Write(modeLabel);
}

void PathDiagramView::CandidateStarted(float timeUtc, float elevationDeg) {
  const float rounded = RoundHalfEven(elevationDeg);
  // Converting NaN or infinity to int is undefined, so such an angle is shown as 0.
  BeginDiagram(console_, diagram_, pauseWhenFull_, timeUtc, std::isfinite(rounded) ? static_cast<int>(rounded) : 0);
}

void PathDiagramView::EHopLimitExceeded(int mostEHops) {
  ShowLayerMessage(console_, diagram_, DiagramRow::kELayer, "E HOP LIMIT OF " + FreeFormat(mostEHops) + " EXCEEDED");
}

}  // namespace hopwise

#pragma once
// The side view of the path drawn on the screen while the ray tracer runs: for every traced candidate a block of
// a heading and three layer lines (top of F, E layer, ground) across which the ray is drawn with "/" and "\", with
// short messages beside it. Three blocks fill a screen; the next one clears it, after a key when pauses are on.
#include <string_view>

#include "console/console.h"
#include "raytrace/ray_observer.h"

namespace hopwise {

// Where the diagram is: the screen row of the current block's ground line, kept for the whole run, and the column
// at which the next glyph goes. The column counts on past the screen edge; glyphs out there are not drawn.
struct DiagramState {
  int groundRow = 1;
  int column = 1;
};

// Before a run, on a cleared screen: the first block goes to the top of the screen.
inline void StartDiagramAtTop(DiagramState& diagram) { diagram.groundRow = 1; }

// The block's ground line reaches the screen's last row when groundRow is above this before a block begins.
inline constexpr int kLastGroundRowBeforeClear = 18;

// Starts the block of one candidate: a full screen (groundRow above 18) is cleared first, after
// "PRESS ANY KEY TO CONTINUE" at row 24, column 27 and a key when pauseWhenFull; then two line ends below the
// previous ground row, the heading with the step time (hours UTC) and the elevation (whole degrees), and the layer
// lines. Leaves groundRow on the new ground line and the cursor on its column 10.
void BeginDiagram(Console& console, DiagramState& diagram, bool pauseWhenFull, float timeUtc, int elevationDeg);

// Draws a glyph on a row of the block at the current column, which moves on by the glyph's length. A glyph that
// would reach past column 79 is not drawn (so nothing wraps onto the next line or scrolls the screen).
void DrawGlyph(Console& console, DiagramState& diagram, DiagramRow row, std::string_view glyph);

// A failure message at column 30 of the E or F row, with a line end.
void ShowLayerMessage(Console& console, const DiagramState& diagram, DiagramRow row, std::string_view text);

// A note at column 1 of the line under the ground line; the drawing then goes on where it was.
void ShowNote(Console& console, const DiagramState& diagram, std::string_view text);

// A line end from the ground line, then the text at column 30 of the line under it (blanks before it), with a
// line end.
void ShowMessageLine(Console& console, const DiagramState& diagram, std::string_view text);

// "MODE COMPLETE  " and the mode label at column 30 of the line under the ground line, with no line end.
void ShowModeComplete(Console& console, const DiagramState& diagram, std::string_view modeLabel);

// The ray tracer watched on the console: each candidate drawn as a block of the diagram, pausing before a full
// screen is cleared when `pauseWhenFull`.
class PathDiagramView final : public RayObserver {
 public:
  PathDiagramView(Console& console, DiagramState& diagram, bool pauseWhenFull)
      : console_(console), diagram_(diagram), pauseWhenFull_(pauseWhenFull) {}

  void CandidateStarted(float timeUtc, float elevationDeg) override;
  void Glyph(DiagramRow row, std::string_view glyph) override { DrawGlyph(console_, diagram_, row, glyph); }
  void LayerMessage(DiagramRow row, std::string_view text) override { ShowLayerMessage(console_, diagram_, row, text); }
  void EHopLimitExceeded(int mostEHops) override;
  void Note(std::string_view text) override { ShowNote(console_, diagram_, text); }
  void MessageLine(std::string_view text) override { ShowMessageLine(console_, diagram_, text); }
  void ModeComplete(std::string_view modeLabel) override { ShowModeComplete(console_, diagram_, modeLabel); }

 private:
  Console& console_;
  DiagramState& diagram_;
  bool pauseWhenFull_;
};

}  // namespace hopwise

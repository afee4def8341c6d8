/*
 * Checks the text drawing of a signal path between the ground, the E layer and the F layer, by
 * reading back screen rows after each step. BeginDiagram lays out a block and records its ground
 * row in DiagramState; DrawGlyph then adds marks from left to right, and the note and message
 * calls write around them. The same DiagramState must be passed along from block to block, since
 * it carries the position on the screen and the next drawing column. Rows and columns count from
 * 1.
 */
#include "dialogue/path_diagram.h"

#include <gtest/gtest.h>

#include <string>

#include "raytrace/ray_fixtures.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

using testing::ScreensOf;
using testing::ScriptedSession;

// Labels fill columns 1 to 9 and the lines run from column 10 to 69, so the first glyph of a block
// belongs in column 10.
const std::string kTopOfF = std::string(9, ' ') + std::string(60, '_');
const std::string kELine = "E LAYER  " + std::string(60, '-');
const std::string kGroundLine = "GROUND   " + std::string(60, '_');

TEST(PathDiagramTest, BlocksFallOnFixedRowsThreeToAScreen) {
  ScriptedSession session("");
  Console& console = session.console();
  DiagramState diagram;
  // Headings are seven rows apart: five rows of block and two below the ground line for notes and
  // messages. The third block has its ground on row 22, and a fourth heading would need row 25,
  // with no room for the rest.
  const int headingRows[] = {4, 11, 18};
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    BeginDiagram(console, diagram, false, 12.0f, 5);
    const int heading = headingRows[block];
    EXPECT_EQ(session.Line(heading), "TIME IS 12 UTC   TESTING 5 DEGREE ANGLE FOR VIABLE MODE");
    EXPECT_EQ(session.Line(heading + 1), kTopOfF);
    EXPECT_EQ(session.Line(heading + 2), "F LAYER");
    EXPECT_EQ(session.Line(heading + 3), kELine);
    EXPECT_EQ(session.Line(heading + 4), kGroundLine);
    EXPECT_EQ(diagram.groundRow, heading + 4);
    EXPECT_EQ(console.Row(), heading + 4);
    // The cursor is left where the first glyph goes, at the start of the ground line.
    EXPECT_EQ(console.Column(), 10);
  }
}

TEST(PathDiagramTest, FourthBlockPausesOrClearsTheScreen) {
  for (const bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "pause" : "no pause");
    ScriptedSession session("");
    DiagramState diagram;
    // The fourth call starts a new screen, so its heading is back on row 4 and its ground on row
    // 8. With pause set, one key press is awaited before the full screen goes.
    for (int block = 0; block < 4; ++block) BeginDiagram(session.console(), diagram, pause, 3.0f, 10);
    EXPECT_EQ(session.backend().KeyWaits(), pause ? 1 : 0);
    EXPECT_EQ(diagram.groundRow, 8);
    EXPECT_EQ(session.Line(4), "TIME IS 3 UTC   TESTING 10 DEGREE ANGLE FOR VIABLE MODE");
    // Row 11 held the second heading on the old screen; finding it empty shows that the screen was
    // really cleared.
    EXPECT_EQ(session.Line(11), "");
    const auto screens = ScreensOf(session.Transcript());
    ASSERT_EQ(screens.size(), 2u);
    const auto& full = screens[0];
    ASSERT_GE(full.size(), 22u);
    // The vector counts from 0, so index 21 is row 22, the third ground line, and index 23 below
    // is row 24.
    EXPECT_EQ(full[21], kGroundLine);
    if (pause) {
      ASSERT_GE(full.size(), 24u);
      EXPECT_EQ(full[23], std::string(26, ' ') + "PRESS ANY KEY TO CONTINUE");
    } else {
      EXPECT_EQ(testing::LinesHolding(session.Transcript(), "PRESS ANY KEY"), 0);
    }
  }
}

TEST(PathDiagramTest, HeadingShowsTheTimeAndTheWholeAngle) {
  ScriptedSession session("");
  DiagramState diagram;
  BeginDiagram(session.console(), diagram, false, 12.5f, 8);
  EXPECT_EQ(session.Line(4), "TIME IS 12.5 UTC   TESTING 8 DEGREE ANGLE FOR VIABLE MODE");
  // A fraction is shown without its leading zero, and a minus sign takes the place of the blank
  // before a positive angle, hence "TESTING-3".
  BeginDiagram(session.console(), diagram, false, 0.25f, -3);
  EXPECT_EQ(session.Line(11), "TIME IS .25 UTC   TESTING-3 DEGREE ANGLE FOR VIABLE MODE");
}

TEST(PathDiagramTest, AnFHopRisesAndFallsOverSixColumns) {
  ScriptedSession session("");
  DiagramState diagram;
  BeginDiagram(session.console(), diagram, false, 12.0f, 5);
  // Each glyph moves one column right whatever its row. The first hop uses columns 10 to 15 and
  // the second 16 to 21, which leaves the next column at 22.
  for (int hop = 0; hop < 2; ++hop) {
    DrawGlyph(session.console(), diagram, DiagramRow::kGround, "/");
    DrawGlyph(session.console(), diagram, DiagramRow::kELayer, "/");
    DrawGlyph(session.console(), diagram, DiagramRow::kFLayer, "/");
    DrawGlyph(session.console(), diagram, DiagramRow::kFLayer, "\\");
    DrawGlyph(session.console(), diagram, DiagramRow::kELayer, "\\");
    DrawGlyph(session.console(), diagram, DiagramRow::kGround, "\\");
  }
  EXPECT_EQ(session.Line(6), "F LAYER    /\\    /\\");
  // Glyphs replace line characters instead of pushing them along: 11 columns up to the last glyph
  // plus 49 dashes still make 60.
  EXPECT_EQ(session.Line(7), "E LAYER  -/--\\--/--\\" + std::string(49, '-'));
  EXPECT_EQ(session.Line(8), "GROUND   /____\\/____\\" + std::string(48, '_'));
  EXPECT_EQ(diagram.column, 22);
}

TEST(PathDiagramTest, NoteGoesUnderTheGroundAndTheDrawingGoesOn) {
  ScriptedSession session("");
  Console& console = session.console();
  DiagramState diagram;
  BeginDiagram(console, diagram, false, 12.0f, 5);
  DrawGlyph(console, diagram, DiagramRow::kGround, "/");
  DrawGlyph(console, diagram, DiagramRow::kELayer, "/");
  ShowNote(console, diagram, "E LAYER REFRACTION 1ST HOP");
  EXPECT_EQ(session.Line(9), "E LAYER REFRACTION 1ST HOP");
  // The note must put the cursor back on the ground row at the next free column, here 12 after two
  // glyphs, so that the hop continues unbroken.
  EXPECT_EQ(console.Row(), 8);
  EXPECT_EQ(console.Column(), 12);
  DrawGlyph(console, diagram, DiagramRow::kFLayer, "/");
  EXPECT_EQ(session.Line(6), "F LAYER    /");
}

TEST(PathDiagramTest, MessagesGoToTheirRowsAndColumns) {
  ScriptedSession session("");
  Console& console = session.console();
  DiagramState diagram;
  BeginDiagram(console, diagram, false, 12.0f, 5);
  // Messages start in column 30 whatever has been drawn. On the E layer the 29 characters
  // overwrite the middle of the line, leaving 20 dashes before them and 11 after.
  ShowLayerMessage(console, diagram, DiagramRow::kELayer, "OVERSHOT RCVR QTH, MODE FAILS");
  ShowLayerMessage(console, diagram, DiagramRow::kFLayer, "FAILURE OF F LAYER REFLECTION, MODE FAILS");
  ShowModeComplete(console, diagram, " 2F");
  EXPECT_EQ(session.Line(7),
            "E LAYER  " + std::string(20, '-') + "OVERSHOT RCVR QTH, MODE FAILS" + std::string(11, '-'));
  EXPECT_EQ(session.Line(6), "F LAYER" + std::string(22, ' ') + "FAILURE OF F LAYER REFLECTION, MODE FAILS");
  EXPECT_EQ(session.Line(9), std::string(29, ' ') + "MODE COMPLETE   2F");
}

TEST(PathDiagramTest, MessageLineUnderABlockSurvivesTheNextBlock) {
  ScriptedSession session("");
  Console& console = session.console();
  DiagramState diagram;
  BeginDiagram(console, diagram, false, 12.0f, 5);
  // The message takes the row under the ground, 9, and its line end moves the cursor to row 10.
  // The next heading must still land on row 11 and leave row 9 alone.
  ShowMessageLine(console, diagram, "MUF TOO LOW TO CONTINUE THIS PATH.");
  EXPECT_EQ(console.Row(), 10);
  BeginDiagram(console, diagram, false, 12.0f, 7);
  EXPECT_EQ(session.Line(9), std::string(29, ' ') + "MUF TOO LOW TO CONTINUE THIS PATH.");
  EXPECT_EQ(session.Line(11), "TIME IS 12 UTC   TESTING 7 DEGREE ANGLE FOR VIABLE MODE");
}

// A drawing wider than the screen is clipped so the rows below it stay as they are.
TEST(PathDiagramTest, GlyphsPastColumn79AreNotDrawnButCountOn) {
  ScriptedSession session("");
  Console& console = session.console();
  DiagramState diagram;
  BeginDiagram(console, diagram, false, 12.0f, 5);
  // Starting at column 10, 68 glyphs fill up to column 77.
  for (int i = 0; i < 68; ++i) DrawGlyph(console, diagram, DiagramRow::kELayer, "/");
  DrawGlyph(console, diagram, DiagramRow::kELayer, "\\/");  // columns 78 and 79: drawn
  EXPECT_EQ(diagram.column, 80);
  DrawGlyph(console, diagram, DiagramRow::kELayer, "/");  // column 80: not drawn
  DrawGlyph(console, diagram, DiagramRow::kELayer, "\\/");
  // Clipped glyphs still count by their length: 80 plus one plus two gives 83.
  EXPECT_EQ(diagram.column, 83);
  EXPECT_EQ(session.Line(7), "E LAYER  " + std::string(68, '/') + "\\/");
  EXPECT_EQ(session.Line(8), kGroundLine);
  // The clipping depends on the shared column, not on the row, so a ground glyph is dropped here
  // too and nothing spills into row 9.
  DrawGlyph(console, diagram, DiagramRow::kGround, "\\");
  EXPECT_EQ(session.Line(8), kGroundLine);
  EXPECT_EQ(session.Line(9), "");
}

}  // namespace
}  // namespace hopwise

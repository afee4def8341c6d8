/*
 * Exercises the 25 by 80 console screen first (wrapping, scrolling, clearing, cursor limits) and
 * then the Ask functions that prompt on it and read answers. A ScriptedSession gets its typed
 * lines up front, the calls go through its Console, and the checks compare returned values, cursor
 * position, screen lines and transcript. A refused answer uses up its line, so a script needs an
 * acceptable line after it.
 */
#include <gtest/gtest.h>

#include "console/input.h"
#include "support/scripted_session.h"

namespace hopwise {
namespace {

using testing::ScriptedSession;

TEST(ScreenModelTest, WrapsAtColumn80AndScrollsOffTheTop) {
  ScriptedSession session("");
  Console& console = session.console();
  console.Write(std::string(79, 'a'));
  EXPECT_EQ(console.Column(), 80);
  console.Write("b");
  EXPECT_EQ(console.Row(), 1);  // a full line: the cursor waits at the last column
  console.EndLine();
  EXPECT_EQ(console.Row(), 2);  // and the line end leaves no empty line behind
  // Here b fills column 80 and c forces the wrap, so c lands in row 2, column 1 and the cursor
  // ends at column 2.
  console.Locate(1, 80);
  console.Write("bc");
  EXPECT_EQ(console.Row(), 2);
  EXPECT_EQ(console.Column(), 2);
  EXPECT_EQ(session.Line(2), "c");
  // From row 2, 23 line ends reach row 25 and the 24th scrolls the screen by one line.
  for (int i = 0; i < 24; ++i) console.EndLine();
  EXPECT_EQ(console.Row(), 25);
  // The first line scrolled off the top into the transcript; the rest is still on the screen.
  EXPECT_EQ(session.Transcript().substr(0, 81), std::string(79, 'a') + "b\n");
}

TEST(ScreenModelTest, ClearingMarksAPageAndLocateClamps) {
  ScriptedSession session("");
  Console& console = session.console();
  console.Write("FIRST   ");
  console.EndLine();
  console.EndLine();
  console.Clear();
  console.Locate(23, 1);
  console.Write("LOADING");
  console.Locate(30, 90);
  EXPECT_EQ(console.Row(), 25);
  EXPECT_EQ(console.Column(), 80);
  console.Locate(1, 1);
  console.Clear();
  // Page one has three lines because two line ends left the cursor on row 3; the blanks after
  // FIRST are dropped. Page two ends at LOADING on row 23, although the cursor had been to row 25.
  const std::string expected = "FIRST\n\n\n\f\n" + std::string(22, '\n') + "LOADING\n\f\n";
  EXPECT_EQ(session.Transcript(), expected);
}

TEST(ScreenModelTest, ControlCharactersShowAsQuestionMarks) {
  // The literal is split because b is a hex digit: "\x7fb" would be read as one escape. The answer
  // keeps both control bytes; only the screen replaces them.
  ScriptedSession session(
      "a\x01\x7f"
      "b\n");
  EXPECT_EQ(AskText(session.console(), "NAME ", kPlainPrompt),
            "a\x01\x7f"
            "b");
  EXPECT_EQ(session.Line(1), "NAME a??b");
}

TEST(AnswerInputTest, NumericAnswersAreRefusedWithRedoFromStart) {
  // 1e40 is a well-formed number but exceeds the range of a float, so it is refused like the text
  // and the comma.
  ScriptedSession session("abc\n1,2\n1e40\n  -12.5 \n");
  const float value = AskNumber(session.console(), "SUNSPOT NUMBER ", kQuestionPrompt);
  EXPECT_EQ(value, -12.5f);
  EXPECT_EQ(session.Transcript(),
            "SUNSPOT NUMBER ? abc\nRedo from start\nSUNSPOT NUMBER ? 1,2\nRedo from start\n"
            "SUNSPOT NUMBER ? 1e40\nRedo from start\nSUNSPOT NUMBER ?   -12.5\n\n");
}

TEST(AnswerInputTest, BlankIsZeroAndStayPromptKeepsTheCursor) {
  ScriptedSession session("\n7\n");
  Console& console = session.console();
  EXPECT_EQ(AskNumber(console, "DAY (1-31)", kQuestionStayPrompt), 0.0f);
  EXPECT_EQ(console.Row(), 1);
  // The prompt takes 10 columns and "? " two more, which leaves the cursor at 13.
  EXPECT_EQ(console.Column(), 13);
  console.EndLine();
  EXPECT_EQ(AskNumber(console, "MONTH ", kPlainPrompt), 7.0f);
  EXPECT_EQ(console.Row(), 3);
  EXPECT_EQ(console.Column(), 1);
}

TEST(AnswerInputTest, TextAnswersTrimQuotesAndRefuseCommas) {
  struct Case {
    const char* typed;
    const char* value;  // nullptr: refused
    TextRule rule;
  };
  const Case cases[] = {
      {"  Victoria BC  ", "Victoria BC", TextRule::kAny},
      {"\"London, UK\"", "London, UK", TextRule::kAny},
      {"  \"  spaced \"  ", "  spaced ", TextRule::kAny},
      {"London, UK", nullptr, TextRule::kAny},
      {"\"a\"b", nullptr, TextRule::kAny},
      {"\"open", "open", TextRule::kAny},
      {"a\"b", "a\"b", TextRule::kAny},
      {"a\"b", nullptr, TextRule::kNoQuoteMark},
      {"", "", TextRule::kAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The second line is read only when the first is refused, so getting "next" back proves the
    // refusal.
    ScriptedSession session(std::string(c.typed) + "\nnext\n");
    const std::string value = AskText(session.console(), "NAME ", kPlainPrompt, c.rule);
    EXPECT_EQ(value, c.value != nullptr ? c.value : "next");
  }
}

TEST(AnswerInputTest, WholeNumbersRoundHalvesToEvenAndRefuseOverflow) {
  // 40000 is refused, so 2.5 is the answer taken. Together 2.5 to 2 and 3.5 to 4 rule out both
  // truncation and rounding halves up.
  ScriptedSession session("40000\n2.5\n");
  EXPECT_EQ(AskWhole(session.console(), "DAY", kPlainPrompt), 2);
  ScriptedSession second("3.5\n");
  EXPECT_EQ(AskWhole(second.console(), "DAY", kPlainPrompt), 4);
}

TEST(AnswerInputTest, EndOfInputIsReported) {
  ScriptedSession session("");
  EXPECT_THROW((void)AskText(session.console(), "WHICH CHOICE", kQuestionStayPrompt), EndOfInput);
}

}  // namespace
}  // namespace hopwise

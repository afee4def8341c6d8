#pragma once
// The 80-column by 25-line screen: the single truth for what is on the console and where the cursor is.
// Rows and columns count from 1. Writing past column 80 goes on at column 1 of the next line (a full line leaves
// the cursor at column 80 until the next character or line end); passing the bottom
// line scrolls the screen up by one line. Every line that leaves the screen (scrolled off the top or cleared away)
// is handed to the line sink, so a transcript can be kept.
#include <array>
#include <string>
#include <string_view>

namespace hopwise {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

class LineSink {
 public:
  virtual ~LineSink() = default;
  // A screen line leaves the screen (trailing blanks removed).
  virtual void LineLeft(std::string_view line) = 0;
  // The screen was cleared.
  virtual void ScreenCleared() = 0;
};

class ScreenModel {
 public:
  explicit ScreenModel(LineSink* sink = nullptr);

  void Put(char c);  // one character at the cursor; the cursor moves on (wrapping, scrolling)
  void Write(std::string_view text);
  void NewLine();                    // cursor to column 1 of the next line, scrolling at the bottom
  void Clear();                      // blank screen, cursor home; the lines on it leave the screen first
  void Locate(int row, int column);  // clamped to the screen
  void Backspace();                  // erases the character before the cursor on the cursor's line

  [[nodiscard]] int Row() const { return row_; }
  [[nodiscard]] int Column() const { return column_; }
  [[nodiscard]] std::string Line(int row) const;  // trailing blanks removed
  [[nodiscard]] char At(int row, int column) const;
  // Rows 1 to the last row that holds text or the cursor; 0 when the screen is blank and the cursor is home.
  [[nodiscard]] int UsedRows() const;
  // Hands every used line to the sink (at the end of a session).
  void FlushToSink();

 private:
  void ScrollUp();

  LineSink* sink_;
  std::array<std::array<char, kScreenColumns>, kScreenRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
};

}  // namespace hopwise

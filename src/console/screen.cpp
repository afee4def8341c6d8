#include "console/screen.h"

#include <algorithm>

namespace hopwise {

ScreenModel::ScreenModel(LineSink* sink) : sink_(sink) {
  for (auto& line : cells_) line.fill(' ');
}

void ScreenModel::Put(char c) {
  // Control characters and DEL have no glyph on this console; they show as '?'.
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code == 127) c = '?';
  if (pendingWrap_) NewLine();
  cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = c;
  if (column_ == kScreenColumns) {
    // The cursor waits at the last column: the next character goes on at column 1 of the next line, while a line
    // end right after a full line does not leave an empty line behind.
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void ScreenModel::Write(std::string_view text) {
  for (char c : text) Put(c);
}

void ScreenModel::NewLine() {
  pendingWrap_ = false;
  column_ = 1;
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::ScrollUp() {
  if (sink_ != nullptr) sink_->LineLeft(Line(1));
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(' ');
}

void ScreenModel::Clear() {
  if (sink_ != nullptr) {
    FlushToSink();
    sink_->ScreenCleared();
  }
  for (auto& line : cells_) line.fill(' ');
  row_ = 1;
  column_ = 1;
  pendingWrap_ = false;
}

void ScreenModel::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
  pendingWrap_ = false;
}

void ScreenModel::Backspace() {
  if (pendingWrap_) {
    pendingWrap_ = false;
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = ' ';
    return;
  }
  if (column_ > 1) {
    --column_;
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = ' ';
  }
}

std::string ScreenModel::Line(int row) const {
  const auto& cells = cells_[static_cast<std::size_t>(row - 1)];
  std::string line(cells.begin(), cells.end());
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

char ScreenModel::At(int row, int column) const {
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

int ScreenModel::UsedRows() const {
  int last = 0;
  for (int r = kScreenRows; r >= 1; --r) {
    if (!Line(r).empty()) {
      last = r;
      break;
    }
  }
  if (row_ > 1 || column_ > 1) last = std::max(last, row_);
  return last;
}

void ScreenModel::FlushToSink() {
  if (sink_ == nullptr) return;
  const int used = UsedRows();
  for (int r = 1; r <= used; ++r) sink_->LineLeft(Line(r));
}

}  // namespace hopwise

#pragma once
// Reports on the console: written where the cursor is (a report of its own clears the screen before it), paged
// with the console's key waits.
#include <string_view>

#include "console/console.h"
#include "report/report_sink.h"

namespace hopwise {

class ScreenSink final : public ReportSink, public ReportScreen {
 public:
  explicit ScreenSink(Console& console) : console_(console) {}
  [[nodiscard]] ChannelKind Kind() const override { return ChannelKind::kScreen; }
  void Write(std::string_view text) override {
    if (open_) console_.Write(text);
  }
  void EndLine() override {
    if (open_) console_.EndLine();
  }
  [[nodiscard]] int Column() const override { return console_.Column(); }
  void Close() override { open_ = false; }
  [[nodiscard]] ReportScreen* Screen() override { return this; }

  // The screen itself, for the pages and key waits.
  void Locate(int row, int column) override { console_.Locate(row, column); }
  [[nodiscard]] int Row() const override { return console_.Row(); }
  void WaitKey() override { console_.WaitKey(); }

 private:
  Console& console_;
  bool open_ = true;
};

}  // namespace hopwise

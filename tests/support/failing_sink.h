#pragma once
// A report sink for tests that takes the report into memory and fails, as a full disk or a printer out of paper
// does, at the line it is told to: the failure the program's handler reports.
#include <string>

#include "platform/failure.h"
#include "report/report_sink.h"

namespace hopwise::testing {

class FailingSink final : public ReportSink {
 public:
  // `failingLine`: the line end (1, 2, ...) that fails; 0 fails when the report is closed.
  FailingSink(ChannelKind kind, int failingLine) : kind_(kind), failingLine_(failingLine) {}

  [[nodiscard]] ChannelKind Kind() const override { return kind_; }
  void Write(std::string_view text) override {
    text_ += text;
    column_ += static_cast<int>(text.size());
  }
  void EndLine() override {
    text_ += "\n";
    column_ = 1;
    if (++lines_ == failingLine_) Fail();
  }
  [[nodiscard]] int Column() const override { return column_; }
  void Close() override {
    if (failingLine_ == 0) Fail();
  }
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  void Fail() const {
    if (kind_ == ChannelKind::kPrinter) {
      throw ProgramFailure(FailureCode::kDeviceFault, StepNumber::kOpenPrinter, "the printer failed");
    }
    throw ProgramFailure(FailureCode::kDiskFull, StepNumber::kWriteReport, "the report could not be written");
  }
  ChannelKind kind_;
  int failingLine_;
  int lines_ = 0;
  int column_ = 1;
  std::string text_;
};

}  // namespace hopwise::testing

#pragma once
// What the report writers write through: text, numbers in the program's formats, print columns and zones, line
// ends and the printer's form feed, on whatever sink the report goes to.
#include <string_view>

#include "report/report_sink.h"

namespace hopwise {

class OutputChannel {
 public:
  explicit OutputChannel(ReportSink& sink) : sink_(sink) {}
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Completes the report on its sink (a ProgramFailure when the sink could not take all of it).
  void Close() { sink_.Close(); }

  void WriteText(std::string_view text) { sink_.Write(text); }
  void WriteFree(float value);
  void WriteFree(int value);
  void WritePicture(std::string_view picture, float value);
  void ToColumn(int column);
  void NextZone();
  void EndLine() { sink_.EndLine(); }
  // The form-feed character and a line end; sent to the printer only.
  void WriteFormFeed() { sink_.FormFeed(); }

  [[nodiscard]] int Column() const { return sink_.Column(); }
  [[nodiscard]] ChannelKind Kind() const { return sink_.Kind(); }
  // The screen of a screen report; none for the others.
  [[nodiscard]] ReportScreen* Screen() { return sink_.Screen(); }

 private:
  ReportSink& sink_;
};

}  // namespace hopwise

#pragma once
// Where a report goes: the screen, the printer, a text file, or memory. Each sink counts its own columns (on the
// screen the cursor column is the sink's column; the screen's sink belongs to the interactive program). Lines written
// to the printer and to files end with carriage return and line feed; a memory sink ends them as it is told.
//
// The printer is a continuous stream of paper: output is appended to the device or file named by
// ChannelSettings::printerPath, never overwritten. A report file is created, or emptied when it exists, and is
// complete on disk when the sink closes. A printer or file that cannot be opened or written is a ProgramFailure
// for the program's failure handler.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "report/output_file.h"

namespace hopwise {

enum class ChannelKind { kNone, kScreen, kPrinter, kFile };

struct ChannelSettings {
  std::filesystem::path printerPath = "HOPWISE.PRN";    // HOPWISE_PRINTER, else HOPWISE.PRN in the working directory
  std::filesystem::path defaultFilePath = "PATH.TXT";   // used for an empty answer to the path question
  std::string defaultFileShown = "C:\\TEMP\\PATH.TXT";  // the example the path question shows
  // Empty: a report file is where its path says. Else every path answered, an absolute one too, names a file
  // inside this folder, and ".." goes no higher than it (for a harness that must not write anywhere else).
  std::filesystem::path fileFolder;
};

// The settings of this platform: the printer from HOPWISE_PRINTER (else HOPWISE.PRN), the default report file
// PATH.TXT in the system's temporary directory.
[[nodiscard]] ChannelSettings PlatformChannelSettings();

// What a report on the screen needs of it beyond its text: the cursor's row, moving the cursor, and a key press
// between pages.
class ReportScreen {
 public:
  virtual ~ReportScreen() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void EndLine() = 0;
  virtual void Locate(int row, int column) = 0;
  [[nodiscard]] virtual int Row() const = 0;
  virtual void WaitKey() = 0;
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // How the reports treat the sink: paged on the screen, a form feed at the end on the printer, a file otherwise.
  [[nodiscard]] virtual ChannelKind Kind() const = 0;
  virtual void Write(std::string_view text) = 0;
  virtual void EndLine() = 0;
  // The form-feed character and a line end where the sink is the printer; nothing elsewhere.
  virtual void FormFeed() {}
  [[nodiscard]] virtual int Column() const = 0;
  // Completes the report; later writes are dropped.
  virtual void Close() {}
  // The screen a screen sink writes on (for its pages and key waits); none for the others.
  [[nodiscard]] virtual ReportScreen* Screen() { return nullptr; }
};

// The printer or a report file: opened at once (a ProgramFailure when it cannot be), every line flushed so that a
// device or disk refusing it is reported at the line.
class DeviceSink final : public ReportSink {
 public:
  // `kind` is kPrinter (appended to) or kFile (created or emptied).
  DeviceSink(ChannelKind kind, std::filesystem::path path);
  DeviceSink(const DeviceSink&) = delete;
  DeviceSink& operator=(const DeviceSink&) = delete;
  // Leaving a report early (the operator's input ended) still leaves what was written on disk.
  ~DeviceSink() override;

  [[nodiscard]] ChannelKind Kind() const override { return kind_; }
  void Write(std::string_view text) override;
  void EndLine() override;
  void FormFeed() override;
  [[nodiscard]] int Column() const override { return column_; }
  void Close() override;
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  ChannelKind kind_;
  std::filesystem::path path_;
  OutputFile stream_;
  bool open_ = false;
  int column_ = 1;
};

// The report in memory, as a file would hold it but with the given line end.
class MemorySink final : public ReportSink {
 public:
  explicit MemorySink(std::string lineEnd = "\n") : lineEnd_(std::move(lineEnd)) {}
  [[nodiscard]] ChannelKind Kind() const override { return ChannelKind::kFile; }
  void Write(std::string_view text) override;
  void EndLine() override;
  [[nodiscard]] int Column() const override { return column_; }
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  std::string lineEnd_;
  std::string text_;
  int column_ = 1;
};

}  // namespace hopwise

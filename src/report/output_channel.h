#pragma once
// The destination of a report: the screen, the printer or a text file. Each channel counts its own columns
// (on the screen the console's cursor column is the channel's column). Lines written to the printer and to
// files end with carriage return and line feed.
//
// The printer is a continuous stream of paper: output is appended to the device or file named by
// ChannelSettings::printerPath, never overwritten. A report file is created, or emptied when it exists, and is
// complete on disk when the channel closes. A printer or file that cannot be opened or written is a
// ProgramFailure for the program's failure handler.
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.h"
#include "report/output_file.h"

namespace hopwise {

enum class ChannelKind { kNone, kScreen, kPrinter, kFile };

struct ChannelSettings {
  std::filesystem::path printerPath = "HOPWISE.PRN";    // HOPWISE_PRINTER, else HOPWISE.PRN in the working directory
  std::filesystem::path defaultFilePath = "PATH.TXT";   // used for an empty answer to the path question
  std::string defaultFileShown = "C:\\TEMP\\PATH.TXT";  // the example the path question shows
};

// The settings of this platform: the printer from HOPWISE_PRINTER (else HOPWISE.PRN), the default report file
// PATH.TXT in the system's temporary directory.
[[nodiscard]] ChannelSettings PlatformChannelSettings();

class OutputChannel {
 public:
  explicit OutputChannel(Console& console) : console_(console) {}
  ~OutputChannel();
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Performs the opening steps of the kind with their console prompts, then opens the channel.
  void Open(ChannelKind kind, const ChannelSettings& settings);
  void Close();
  // Opens a report file at `path` without the console's path question (for one-shot command-line answers).
  void OpenReportFile(const std::filesystem::path& path);

  void WriteText(std::string_view text);
  void WriteFree(float value);
  void WriteFree(int value);
  void WritePicture(std::string_view picture, float value);
  void ToColumn(int column);
  void NextZone();
  void EndLine();
  // The form-feed character and a line end; sent to the printer only.
  void WriteFormFeed();

  [[nodiscard]] int Column() const;
  [[nodiscard]] ChannelKind Kind() const { return kind_; }
  [[nodiscard]] bool IsOpen() const { return isOpen_; }
  [[nodiscard]] const std::filesystem::path& FilePath() const { return filePath_; }
  Console& TheConsole() { return console_; }

 private:
  Console& console_;
  ChannelKind kind_ = ChannelKind::kNone;
  bool isOpen_ = false;
  std::filesystem::path filePath_;
  OutputFile stream_;
  int column_ = 1;
};

// The operations under the names the reports use.
inline void OpenOutputChannel(OutputChannel& channel, ChannelKind kind, const ChannelSettings& settings) {
  channel.Open(kind, settings);
}
inline void CloseOutputChannel(OutputChannel& channel) { channel.Close(); }

}  // namespace hopwise

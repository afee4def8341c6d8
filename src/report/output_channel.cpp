#include "report/output_channel.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "console/failure.h"
#include "console/format.h"
#include "console/input.h"

namespace hopwise {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr char kFormFeed = '\f';
constexpr int kPrintingNoticeRow = 15;
constexpr int kPrintingNoticeColumn = 20;

// The failure code of a report file that could not be created, from what the system said of it.
FailureCode FileCreateFailure(const std::filesystem::path& path, int error) {
  if (path.empty() || !path.has_filename()) return FailureCode::kBadFileName;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FailureCode::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureCode::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return FailureCode::kBadFileName;
    default:
      return FailureCode::kPathFileAccess;
  }
}

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' '); }

}  // namespace

ChannelSettings PlatformChannelSettings() {
  ChannelSettings settings;
  const char* printer = std::getenv("HOPWISE_PRINTER");
  if (printer != nullptr && *printer != '\0') settings.printerPath = printer;
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  // Without a usable temporary directory the default report file lands in the working directory.
  settings.defaultFilePath = error ? std::filesystem::path("PATH.TXT") : temp / "PATH.TXT";
  return settings;
}

OutputChannel::~OutputChannel() {
  // Leaving a report early (the operator's input ended) still leaves what was written on disk.
  if (stream_.is_open()) stream_.close();
}

void OutputChannel::Open(ChannelKind kind, const ChannelSettings& settings) {
  if (isOpen_) Close();
  kind_ = kind;
  column_ = 1;
  filePath_.clear();
  switch (kind) {
    case ChannelKind::kNone:
      return;
    case ChannelKind::kScreen:
      console_.Clear();
      break;
    case ChannelKind::kPrinter: {
      console_.EndLine();
      console_.Write("MAKE SURE PRINTER IS READY, THEN PRESS ANY KEY.");
      console_.EndLine();
      console_.WaitKey();
      console_.Clear();
      console_.Locate(kPrintingNoticeRow, kPrintingNoticeColumn);
      console_.Write("PRINTING - PLEASE WAIT.");
      // Paper in a printer goes on from where the last report ended.
      if (stream_.Open(settings.printerPath, OutputFile::Mode::kAppend) != 0) {
        throw ProgramFailure(FailureCode::kDeviceFault, StepNumber::kOpenPrinter,
                             "cannot open the printer " + settings.printerPath.string());
      }
      break;
    }
    case ChannelKind::kFile: {
      console_.EndLine();
      const std::string reply =
          AskLine(console_, "ENTER THE COMPLETE PATHNAME (E.G. " + settings.defaultFileShown + "). ", kStayPrompt);
      if (reply.empty()) {
        filePath_ = settings.defaultFilePath;
        console_.Write(filePath_.string());
      } else {
        filePath_ = reply;
      }
      console_.EndLine();
      if (const int error = stream_.Open(filePath_, OutputFile::Mode::kReplace); error != 0) {
        throw ProgramFailure(FileCreateFailure(filePath_, error), StepNumber::kOpenFile,
                             "cannot create the file " + filePath_.string());
      }
      break;
    }
  }
  isOpen_ = true;
}

void OutputChannel::OpenReportFile(const std::filesystem::path& path) {
  if (isOpen_) Close();
  kind_ = ChannelKind::kFile;
  column_ = 1;
  filePath_ = path;
  if (const int error = stream_.Open(filePath_, OutputFile::Mode::kReplace); error != 0) {
    throw ProgramFailure(FileCreateFailure(filePath_, error), StepNumber::kOpenFile,
                         "cannot create the file " + filePath_.string());
  }
  isOpen_ = true;
}

void OutputChannel::Close() {
  if (!isOpen_) return;
  isOpen_ = false;
  if (!stream_.is_open()) return;
  stream_.close();
  if (stream_.fail()) {
    stream_.clear();
    if (kind_ == ChannelKind::kPrinter) {
      throw ProgramFailure(FailureCode::kDeviceFault, StepNumber::kOpenPrinter, "the printer failed");
    }
    throw ProgramFailure(FailureCode::kDiskFull, StepNumber::kWriteReport,
                         "the file " + filePath_.string() + " could not be written completely");
  }
}

void OutputChannel::WriteText(std::string_view text) {
  if (!isOpen_) return;
  if (kind_ == ChannelKind::kScreen) {
    console_.Write(text);
    return;
  }
  stream_ << text;
  column_ += static_cast<int>(text.size());
}

void OutputChannel::WriteFree(float value) { WriteText(FreeFormat(value)); }
void OutputChannel::WriteFree(int value) { WriteText(FreeFormat(value)); }
void OutputChannel::WritePicture(std::string_view picture, float value) { WriteText(FormatPicture(picture, value)); }

void OutputChannel::ToColumn(int column) {
  if (!isOpen_) return;
  if (Column() > column) EndLine();
  WriteText(Blanks(column - Column()));
}

void OutputChannel::NextZone() {
  if (!isOpen_) return;
  const int current = Column();
  const int zone = NextPrintZone(current);
  if (zone == 0) {
    // Past the last zone the next one is the first of the next line.
    EndLine();
  } else {
    WriteText(Blanks(zone - current));
  }
}

void OutputChannel::EndLine() {
  if (!isOpen_) return;
  if (kind_ == ChannelKind::kScreen) {
    console_.EndLine();
    return;
  }
  stream_ << kLineEnd;
  column_ = 1;
  // A device or disk that refuses the line is reported at once rather than at the end of the report.
  stream_.flush();
  if (stream_.fail()) {
    stream_.clear();
    if (kind_ == ChannelKind::kPrinter) {
      throw ProgramFailure(FailureCode::kDeviceFault, StepNumber::kOpenPrinter, "the printer failed");
    }
    throw ProgramFailure(FailureCode::kDiskFull, StepNumber::kWriteReport,
                         "the file " + filePath_.string() + " could not be written");
  }
}

void OutputChannel::WriteFormFeed() {
  if (!isOpen_ || kind_ != ChannelKind::kPrinter) return;
  stream_ << kFormFeed;
  EndLine();
}

int OutputChannel::Column() const { return kind_ == ChannelKind::kScreen ? console_.Column() : column_; }

}  // namespace hopwise

#include "report/report_sink.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/failure.h"

namespace hopwise {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr char kFormFeed = '\f';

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

DeviceSink::DeviceSink(ChannelKind kind, std::filesystem::path path) : kind_(kind), path_(std::move(path)) {
  if (kind_ == ChannelKind::kPrinter) {
    // Paper in a printer goes on from where the last report ended.
    if (stream_.Open(path_, OutputFile::Mode::kAppend) != 0) {
      throw ProgramFailure(FailureCode::kDeviceFault, StepNumber::kOpenPrinter,
                           "cannot open the printer " + path_.string());
    }
  } else {
    kind_ = ChannelKind::kFile;
    if (const int error = stream_.Open(path_, OutputFile::Mode::kReplace); error != 0) {
      throw ProgramFailure(FileCreateFailure(path_, error), StepNumber::kOpenFile,
                           "cannot create the file " + path_.string());
    }
  }
  open_ = true;
}

DeviceSink::~DeviceSink() {
  if (stream_.is_open()) stream_.close();
}

void DeviceSink::Fail(const std::string& what) const {
  if (kind_ == ChannelKind::kPrinter) {
    throw ProgramFailure(FailureCode::kDeviceFault, StepNumber::kOpenPrinter, "the printer failed");
  }
  throw ProgramFailure(FailureCode::kDiskFull, StepNumber::kWriteReport, "the file " + path_.string() + what);
}

void DeviceSink::Write(std::string_view text) {
  if (!open_) return;
  stream_ << text;
  column_ += static_cast<int>(text.size());
}

void DeviceSink::EndLine() {
  if (!open_) return;
  stream_ << kLineEnd;
  column_ = 1;
  // A device or disk that refuses the line is reported at once rather than at the end of the report.
  stream_.flush();
  if (stream_.fail()) {
    stream_.clear();
    Fail(" could not be written");
  }
}

void DeviceSink::FormFeed() {
  if (!open_ || kind_ != ChannelKind::kPrinter) return;
  stream_ << kFormFeed;
  EndLine();
}

void DeviceSink::Close() {
  if (!open_) return;
  open_ = false;
  if (!stream_.is_open()) return;
  stream_.close();
  if (stream_.fail()) {
    stream_.clear();
    Fail(" could not be written completely");
  }
}

void MemorySink::Write(std::string_view text) {
  text_ += text;
  column_ += static_cast<int>(text.size());
}

void MemorySink::EndLine() {
  text_ += lineEnd_;
  column_ = 1;
}

}  // namespace hopwise

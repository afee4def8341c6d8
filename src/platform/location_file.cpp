#include "platform/location_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/failure.h"
#include "geo/coordinates.h"
#include "text/format.h"

namespace hopwise {
namespace {

namespace fs = std::filesystem;

// The record may run over several physical lines only if it was edited by hand; the first 4 KiB are read.
constexpr std::size_t kRecordBytes = 4096;
// Symbolic links followed to the file itself before the chain counts as a loop (the system's own limit).
constexpr int kMostLinks = 40;

// Reads one number field: blanks before it, ended by a blank, a comma or the end of the line.
bool ReadNumberField(const std::string& text, std::size_t& pos, float& value) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::size_t end = pos;
  while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',' && text[end] != '\r' &&
         text[end] != '\n') {
    ++end;
  }
  if (end == pos) return false;
  const auto parsed = ParseNumber(std::string_view(text).substr(pos, end - pos));
  if (!parsed) return false;
  value = *parsed;
  pos = end;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos < text.size() && text[pos] == ',') ++pos;
  return true;
}

[[noreturn]] void ReadFailure(FailureCode code, const std::string& what) {
  throw ProgramFailure(code, StepNumber::kReadLocationFile, what);
}

// A location file that could not be looked at or opened: missing, not ours to read, or otherwise out of reach.
[[noreturn]] void UnreadableFile(int error, const std::string& name) {
  if (error == ENOENT) ReadFailure(FailureCode::kFileNotFound, name + " not found");
  if (error == EACCES || error == EPERM) {
    ReadFailure(FailureCode::kPermissionDenied, name + " cannot be read (permission denied)");
  }
  ReadFailure(FailureCode::kPathFileAccess, name + " cannot be read: " + std::strerror(error));
}

[[noreturn]] void StoreFailure(int error, const std::string& what) {
  FailureCode code = FailureCode::kPathFileAccess;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      code = FailureCode::kPermissionDenied;
      break;
    case ENOENT:
    case ENOTDIR:
      code = FailureCode::kPathNotFound;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      code = FailureCode::kDiskFull;
      break;
    default:
      break;
  }
  throw ProgramFailure(code, StepNumber::kStoreLocationFile, what + ": " + std::strerror(error));
}

// The file a store replaces: `path` itself, or the end of the chain of symbolic links it names, so that a linked
// location file is updated where it lives and the link stays a link.
fs::path FileBehindLinks(const fs::path& path) {
  fs::path file = path;
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return file;
    std::error_code error;
    const fs::path target = fs::read_symlink(file, error);
    if (error) StoreFailure(error.value(), "the location file link cannot be read");
    file = target.is_absolute() ? target : file.parent_path() / target;
  }
  StoreFailure(ELOOP, "the location file link leads nowhere");
}

// Writes all of `text` to `fd`, going on after interruptions; the system's error number, or 0.
int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

mode_t CreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

std::string LocationFileLine(const StoredLocation& location) {
  return "\"" + location.name + "\"" + FreeFormat(location.latitudeDeg) + FreeFormat(location.longitudeDeg) + "\r\n";
}

bool ParseLocationLine(const std::string& text, StoredLocation& location) {
  const std::size_t open = text.find('"');
  if (open == std::string::npos) return false;
  const std::size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return false;
  StoredLocation read;
  read.name = text.substr(open + 1, close - open - 1);
  std::size_t pos = close + 1;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos < text.size() && text[pos] == ',') ++pos;
  if (!ReadNumberField(text, pos, read.latitudeDeg)) return false;
  if (!ReadNumberField(text, pos, read.longitudeDeg)) return false;
  // A position that is no place on the Earth is a damaged record like any other.
  if (!IsLatitude(read.latitudeDeg) || !IsLongitude(read.longitudeDeg)) return false;
  location = read;
  return true;
}

StoredLocation ReadLocationFile(const fs::path& path) {
  const std::string name = path.filename().string();
  // Only a regular file is read: a FIFO would block, a directory or a device holds no record.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) UnreadableFile(errno, name);
  if (!S_ISREG(status.st_mode)) ReadFailure(FailureCode::kPathFileAccess, name + " is not a regular file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) UnreadableFile(errno, name);
  // The name may have been replaced by something else between the look and the opening.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    ReadFailure(FailureCode::kPathFileAccess, name + " is not a regular file");
  }
  std::string text(kRecordBytes, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ReadFailure(FailureCode::kPathFileAccess, name + " cannot be read: " + std::strerror(error));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  StoredLocation location;
  if (!ParseLocationLine(text, location)) {
    ReadFailure(FailureCode::kInputPastEnd, name + " holds no transmitter location");
  }
  return location;
}

void WriteLocationFile(const fs::path& path, const StoredLocation& location) {
  const fs::path file = FileBehindLinks(path);
  struct stat status {};
  const bool exists = ::stat(file.c_str(), &status) == 0;
  if (const int error = errno; !exists && error != ENOENT) StoreFailure(error, "the location file cannot be examined");
  if (exists && !S_ISREG(status.st_mode)) {
    throw ProgramFailure(FailureCode::kPathFileAccess, StepNumber::kStoreLocationFile,
                         "the location file is not a regular file");
  }
  // The rename below would replace a file its owner made read-only; such a file stays as it is.
  if (exists && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    StoreFailure(error, "the location file may not be written");
  }

  // A temporary file of our own in the same folder: created exclusively under a fresh name (so neither another
  // program storing at the same time nor a link planted under a guessable name can be written through), written
  // and flushed to disk, then renamed over the file in one step. Readers see the old record or the new one.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string pattern = (folder / file.filename()).string() + ".XXXXXX";
  std::vector<char> temporaryName(pattern.begin(), pattern.end());
  temporaryName.push_back('\0');
  const int fd = ::mkostemp(temporaryName.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    StoreFailure(error, "the location file cannot be created");
  }
  const std::string temporary(temporaryName.data());
  const auto giveUp = [&](int error, const std::string& what) {
    ::close(fd);
    ::unlink(temporary.c_str());
    StoreFailure(error, what);
  };
  // The file keeps its owner where the system lets us, and its permissions (set after the owner, which would
  // clear some of them); a new one gets the usual ones.
  if (exists && (status.st_uid != ::geteuid() || status.st_gid != ::getegid())) {
    [[maybe_unused]] const int kept = ::fchown(fd, status.st_uid, status.st_gid);
  }
  const mode_t mode = exists ? (status.st_mode & 07777) : (0666 & ~CreationMask());
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    giveUp(error, "the location file cannot be created");
  }
  if (const int error = WriteAll(fd, LocationFileLine(location)); error != 0) {
    giveUp(error, "the location file cannot be written");
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    giveUp(error, "the location file cannot be written");
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    StoreFailure(error, "the location file cannot be written");
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    StoreFailure(error, "the location file cannot be replaced");
  }
  // The rename itself lasts once the folder is on disk too.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

}  // namespace hopwise

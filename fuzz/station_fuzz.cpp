// Fuzz target: the station file. The input is the file's content, read as a command reads it. Properties: no
// crash, no sanitizer report (nested tables run the TOML reader out of stack; some characters beyond ASCII made it
// reach code it marks unreachable), and the file is either read or refused with a StationFileError.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "answers/station_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file lives in memory; the reader opens it by name like any other.
  static const int fd = ::memfd_create("station.toml", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  try {
    (void)hopwise::answers::ReadStationFile("/proc/self/fd/" + std::to_string(fd));
  } catch (const hopwise::answers::StationFileError&) {
  }
  return 0;
}

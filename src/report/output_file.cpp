#include "report/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace hopwise {

OutputFile::OutputFile() : std::ostream(nullptr) { rdbuf(&buffer_); }

OutputFile::~OutputFile() {
  // Leaving a report early still leaves what was written on disk.
  if (is_open()) close();
}

int OutputFile::Open(const std::filesystem::path& path, Mode mode) {
  if (is_open()) close();
  clear();
  // A name with a NUL in it would name a shorter file than the one asked for.
  if (path.native().find('\0') != std::string::npos) return EINVAL;
  const int flags =
      O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (mode == Mode::kAppend ? O_APPEND : O_TRUNC);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // Only the opening may not wait; the writes wait for a slow reader or device as they should.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  buffer_.fd = fd;
  return 0;
}

void OutputFile::close() {
  if (!is_open()) return;
  const bool written = buffer_.Drain();
  const bool closed = ::close(buffer_.fd) == 0 || errno == EINTR;
  buffer_.fd = -1;
  if (!written || !closed) setstate(std::ios::failbit);
}

bool OutputFile::FdBuffer::Drain() {
  const char* next = pbase();
  const char* end = pptr();
  bool ok = fd >= 0;
  while (ok && next < end) {
    const ssize_t n = ::write(fd, next, static_cast<std::size_t>(end - next));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    next += n;
  }
  setp(data, data + sizeof data);
  return ok;
}

OutputFile::FdBuffer::int_type OutputFile::FdBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFile::FdBuffer::sync() { return Drain() ? 0 : -1; }

}  // namespace hopwise

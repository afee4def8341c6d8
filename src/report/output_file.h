#pragma once
// A file or device that a report is written to, opened so that opening never waits: a FIFO without a reader
// refuses at once (ENXIO) instead of blocking until one comes, while a FIFO that has a reader, a terminal, a line
// printer or any other character device takes the report as written. Writes are buffered and, once the file is
// open, block as usual; a failed write leaves the stream failed, as a file stream does.
#include <filesystem>
#include <ostream>
#include <streambuf>

namespace hopwise {

class OutputFile : public std::ostream {
 public:
  enum class Mode {
    kAppend,   // created when missing, written at its end (paper in a printer goes on)
    kReplace,  // created, or emptied when it exists
  };

  OutputFile();
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path`; 0, or the system's error number (EISDIR for a directory, ENXIO for a FIFO without a reader,
  // EINVAL for a name holding a NUL character). An open file is closed first.
  int Open(const std::filesystem::path& path, Mode mode);
  // Writes what is buffered and closes; the stream is failed when anything could not be written.
  void close();
  [[nodiscard]] bool is_open() const { return buffer_.fd >= 0; }

 private:
  struct FdBuffer : std::streambuf {
    int fd = -1;
    char data[4096];
    FdBuffer() { setp(data, data + sizeof data); }
    int_type overflow(int_type c) override;
    int sync() override;
    bool Drain();
  };
  FdBuffer buffer_;
};

}  // namespace hopwise
